/*
 * Answers a path with one of the files linked into the binary. The first lookup copies each byte
 * range into a shared body, tags it and keeps the replies in a static table, which later lookups
 * only scan.
 */
#include "web/WebAssets.h"

#include <vector>

#include "web/WebText.h"

// Each pair marks the first byte and one past the last, so the size is their difference and images
// may hold zero bytes.
extern "C" const char frothex_web_css[], frothex_web_css_end[];
extern "C" const char frothex_web_js[], frothex_web_js_end[];
extern "C" const char frothex_web_title[], frothex_web_title_end[];
extern "C" const char frothex_web_icon[], frothex_web_icon_end[];

namespace {

// The tag must be taken before the bytes move into the body.
WebAsset Make(const char* path, const char* type, const char* begin, const char* end) {
    std::string bytes(begin, static_cast<std::size_t>(end - begin));
    WebReply reply;
    reply.contentType = type;
    reply.etag = ContentTag(bytes);
    reply.body = std::make_shared<const CWebBody>(std::move(bytes));
    return WebAsset{path, reply};
}

}  // namespace

const WebAsset* FindWebAsset(const std::string& path) {
    // Browsers ask for /favicon.ico on their own; the icon answers there too.
    static const std::vector<WebAsset> kAssets = {
        Make("/web/standings.css", "text/css; charset=utf-8", frothex_web_css, frothex_web_css_end),
        Make("/web/standings.js", "text/javascript; charset=utf-8", frothex_web_js,
             frothex_web_js_end),
        Make("/web/title.gif", "image/gif", frothex_web_title, frothex_web_title_end),
        Make("/web/icon.png", "image/png", frothex_web_icon, frothex_web_icon_end),
        Make("/favicon.ico", "image/png", frothex_web_icon, frothex_web_icon_end),
    };
    // The match is exact, and the pointer stays good until the process exits.
    for (const WebAsset& a : kAssets)
        if (path == a.path) return &a;
    return nullptr;
}
