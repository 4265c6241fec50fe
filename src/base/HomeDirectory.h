#pragma once
// The user's home directory: $HOME, or, started without a login's environment (HOME unset or
// empty), the home the password database gives the user; empty when neither has one. The game
// and the tournament server both find their default files under it.

#include <string>

std::string HomeDirectory();
