#pragma once
// The frothex-server command line: serve, and the admin commands on the same store.
//
//   frothex-server [--db FILE] serve [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE]
//                                    [--trust-proxy ADDRESS]
//   frothex-server [--db FILE] add-account NAME [--alias ALIAS]   (password: one line of stdin)
//   frothex-server [--db FILE] set-alias NAME ALIAS
//   frothex-server [--db FILE] lock NAME | unlock NAME
//   frothex-server [--db FILE] add-tournament --title TITLE --start now|YYYY-MM-DDTHH:MM:SSZ
//                                             --days DAYS [--seed N]
//   frothex-server [--db FILE] tournaments | table ID | suspects ID | remove-result ID ALIAS
//
// Exit status 0 on success, 2 for bad input (one line on err), 1 when the store or the network
// fails.

#include <iosfwd>
#include <string>
#include <vector>

int RunServerCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err);

// $XDG_DATA_HOME/frothex-server/server.sqlite3, or under the home's .local/share without it
// (the home from the password database when HOME is unset or empty); empty with no home.
std::string DefaultDatabasePath();
