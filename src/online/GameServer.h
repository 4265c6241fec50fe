#pragma once
// Where the game server is: --server for this run, else the string value "GAME_SERVER" under
// the product key, else the game server's string resource ("localhost"). Any thread.

#include "base/Str.h"

// The effective address as configured, e.g. "127.0.0.1:8080" or "https://example.org".
CStr GameServerAddress();
// The host part only, for the messages that name the server.
CStr GameServerHostName();
// The address given on the command line, for this run only; empty clears it. Before any
// synchronisation starts.
void SetGameServerOverride(const CStr& address);
