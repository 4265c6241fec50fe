#pragma once
// The files the standings pages load from the server itself: their style sheet and script, and
// the game's title sign and icon. They are built into the binary; each is a reply made once, with
// its entity tag, whose compressed forms are made the first time a client accepts one.

#include <string>

#include "web/StandingsView.h"

struct WebAsset {
    const char* path;  // as requested, e.g. "/web/standings.css"
    WebReply reply;
};

// nullptr for any other path.
const WebAsset* FindWebAsset(const std::string& path);
