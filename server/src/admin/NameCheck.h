#pragma once
// The admin's checks of names against each other and against what the store already holds.

#include <ostream>
#include <string>

#include "store/Store.h"

// The account other than the named one whose alias looks the same as the alias (the same
// AliasKey); nullopt when there is none.
std::optional<AccountRecord> LookAlikeAccount(CStore& store, const std::string& name,
                                              const std::string& alias);

// Prints one line for every account name, alias and tournament title in the store that breaks
// today's rules, and for every alias that looks like another; returns how many it printed.
int PrintNameProblems(CStore& store, std::ostream& out);
