#pragma once
// The files the standings pages load from the server itself: their style sheet and script, and
// the game's title sign and icon. They are built into the binary; each has its entity tag.

#include <string>
#include <string_view>

struct WebAsset {
    const char* path;  // as requested, e.g. "/web/standings.css"
    const char* contentType;
    std::string_view bytes;
    std::string etag;
};

// nullptr for any other path.
const WebAsset* FindWebAsset(const std::string& path);
