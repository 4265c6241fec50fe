#pragma once
// The standings for anyone with a browser: the tournament list and each table as HTML pages (a
// table a hundred rows a page, with a form that finds a player's row; a large view for a pub's
// screen with the address players open) and the same data as JSON, whole or a slice at a time.
// Read only; every text from the store is escaped. Replies are kept per tournament and what was
// asked until the store's tables version or the tournament's state (not started, running,
// closing, over) moves on; the list page and its JSON until the list itself (a tournament added,
// renamed, removed, a new player) or a state in it changes. Their bodies are shared with the
// replies that send them, each compressed at most once. Any thread may call.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/Store.h"
#include "web/WebBody.h"

struct WebReply {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const CWebBody> body;  // never null
    std::string etag;                      // the body's entity tag, with its quotes
    std::string location;                  // a redirect's target (status 303); else empty
};

// What a table's address asks beyond the tournament, each as the query gave it (empty: not
// asked).
struct TableAsk {
    std::string page;    // the page's number, 1 on up
    std::string find;    // a player's name or a part of it: the reply leads to the row
    std::string offset;  // the JSON's first row, 0 on up
    std::string limit;   // the JSON's number of rows; not asked: all from offset on
};

class CStandingsView {
public:
    explicit CStandingsView(CStore& store) : store_(store) {}

    // now: seconds since 1970 (UTC). idText is the id as the path gave it; anything but a known
    // tournament's id gives a 404 reply, a page or limit out of range too (400 for the JSON).
    WebReply IndexPage(std::int64_t now);
    WebReply TablePage(const std::string& idText, const TableAsk& ask, std::int64_t now);
    // joinAddress: what a player opens to play and to see the table; empty: none is shown.
    WebReply ScreenPage(const std::string& idText, const std::string& joinAddress,
                        std::int64_t now);
    WebReply TournamentsJson(std::int64_t now);
    WebReply TableJson(const std::string& idText, const TableAsk& ask, std::int64_t now);

    // The pub's screen gets this many top rows; its script shows as many as fit whole.
    static constexpr std::size_t kScreenRows = 30;
    static constexpr std::size_t kMaxJsonLimit = 1000;

private:
    // A table as one read of the store gave it.
    struct TableSnapshot {
        TournamentRecord shown;  // its players counted from the same rows
        std::vector<ResultRecord> rows;
        std::vector<int> ranks;
        int state = 0;
    };
    struct CachedPage {
        std::uint64_t version = 0;
        int state = 0;
        std::int64_t start = 0;  // a tournament's dates never change, so the entry keeps them
        std::int64_t end = 0;
        std::int64_t grace = 0;
        WebReply reply;
    };
    // The list as its page showed it: the tournaments in their order, with their states.
    struct CachedList {
        std::vector<TournamentRecord> list;
        std::vector<int> states;
        WebReply reply;
    };
    enum class Kind { kPage, kJson };
    using MakeReply = std::function<WebReply(const TableSnapshot& table)>;

    std::optional<TableSnapshot> LoadTable(std::int64_t id, std::int64_t now);
    // The reply kept under key, or make's for a fresh read of the table, then kept; a missing
    // tournament answered as the kind's not-found reply.
    WebReply CachedTable(Kind kind, const std::string& key, std::int64_t id, std::int64_t now,
                         const MakeReply& make);
    WebReply CachedListReply(Kind kind, std::int64_t now);
    WebReply FindReply(std::int64_t id, const std::string& asked, std::int64_t now);

    CStore& store_;
    std::mutex cacheMutex_;
    std::unordered_map<std::string, CachedPage> pages_;  // by kind, id and what was asked
    CachedList indexPage_;
    CachedList listJson_;
};
