#pragma once
// The standings for anyone with a browser: the tournament list and each table as HTML pages (a
// large top-ten view for a pub's screen among them) and the same data as JSON. Read only; every
// text from the store is escaped. Table pages are kept per tournament until the store's tables
// version or the tournament's state (not started, running, over) moves on, their bodies shared
// with the replies that send them. Any thread may call.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/Store.h"
#include "web/WebBody.h"

struct WebReply {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const CWebBody> body;  // never null
    std::string etag;                      // the body's entity tag, with its quotes
};

class CStandingsView {
public:
    explicit CStandingsView(CStore& store) : store_(store) {}

    // now: seconds since 1970 (UTC). idText is the id as the path gave it; anything but a known
    // tournament's id gives a 404 reply.
    WebReply IndexPage(std::int64_t now);
    WebReply TablePage(const std::string& idText, bool screen, std::int64_t now);
    WebReply TournamentsJson(std::int64_t now);
    WebReply TableJson(const std::string& idText, std::int64_t now);

    static constexpr std::size_t kScreenRows = 10;

private:
    struct CachedPage {
        std::uint64_t version = 0;
        int state = 0;
        std::int64_t start = 0;  // a tournament's dates never change, so the entry keeps them
        std::int64_t end = 0;
        WebReply reply;
    };
    enum class Kind { kPage, kScreen, kJson };
    WebReply CachedTable(Kind kind, const std::string& idText, std::int64_t now);

    CStore& store_;
    std::mutex cacheMutex_;
    std::unordered_map<std::string, CachedPage> pages_;  // by kind and id
};
