#include "port/GamePortHandler.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "port/FormBody.h"
#include "port/ResultCheck.h"
#include "store/Latin1Text.h"
#include "store/TextRules.h"

namespace {

const std::vector<FormField> kFields = {
    {"login", 256}, {"pass", 256},  {"cmd", 32},  {"tour", 20},
    {"score", 20},  {"log", 65536}, {"time", 32}, {"productid", 20},
};

PortReply StateReply(const std::string& state, int status = 200, std::string reason = {}) {
    PortReply reply;
    reply.status = status;
    reply.state = state;
    reply.body = "STATE=" + state + "%";
    reply.reason = std::move(reason);
    return reply;
}

// A whole decimal integer, as "%i" writes one; nothing else.
bool ParseInteger(const std::string& text, std::int64_t& value) {
    // The largest 64-bit value, 9223372036854775807, has 19 digits. A 19-digit number above it
    // gets past this line and is caught by errno after strtoll.
    if (text.empty() || text.size() > 19) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

void AppendReal(std::string& out, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    out += text;
}

// The game keeps whole seconds, sends days with six decimals and reads them back truncated to
// the second below: sent as they came, most times would lose a second on the way. The score
// time goes back out as the middle of the whole second it stands for.
void AppendScoreTime(std::string& out, double days) {
    // Two seconds come in as 0.000023 days, which is 1.987 seconds and would be read back as 1.
    // Rounded to 2 and sent as 2.5 seconds they go out as 0.000029, which is 2.506 seconds and
    // truncates to 2.
    const double seconds = std::floor(days * 86400.0 + 0.5);
    AppendReal(out, (seconds + 0.5) / 86400.0);
}

// A span of whole seconds as days, sent as the middle of its last second: the game truncates
// what it reads back towards zero, and six decimals (0.0864 s) could otherwise land it a
// second short.
void AppendWholeSeconds(std::string& out, std::int64_t seconds) {
    AppendReal(out, (static_cast<double>(seconds) + (seconds < 0 ? -0.5 : 0.5)) / 86400.0);
}

void EndRecord(std::string& out) {
    out += " <br>";
}

const char* const kSep = "#|";
constexpr std::size_t kMaxCachedTables = 1000;

}  // namespace

PortReply CGamePortHandler::Handle(const std::string& body, std::int64_t now,
                                   const std::string& source) {
    const FormBody form = ParseFormBody(body, kFields);
    if (!form.ok) return StateReply("BAD_REQUEST", 400, form.problem);

    const std::string* product = form.Find("productid");
    if (!product || *product != std::to_string(kProductId)) {
        PortReply reply = StateReply("UNKNOWN_PRODUCT");
        reply.cmd = "-";
        return reply;
    }
    const std::string* cmdText = form.Find("cmd");
    const std::string cmd = cmdText ? *cmdText : std::string();
    if (cmd != "getTourList" && cmd != "getTourTable" && cmd != "setTourGame") {
        PortReply reply = StateReply("UNKNOWN_COMMAND");
        reply.cmd = cmdText ? "?" : "-";
        return reply;
    }

    // The game sends one byte a character, ISO 8859-1; the store keeps UTF-8.
    PortReply reply;
    const std::string* login = form.Find("login");
    const std::string* pass = form.Find("pass");
    const LoginCheck check = gate_.Check(login ? Latin1ToUtf8(*login) : std::string(),
                                         pass ? Latin1ToUtf8(*pass) : std::string(), source);
    if (check.verdict == LoginVerdict::kBusy) {
        // The game reads an unknown state as a failed request and the player may try again.
        reply = StateReply("SERVER_BUSY", 503, "too many password checks waiting");
    } else if (check.verdict == LoginVerdict::kFailed) {
        reply = StateReply("LOGIN_FAILED");
    } else if (check.verdict == LoginVerdict::kLocked) {
        reply = StateReply("USER_LOCKED");
    } else if (check.verdict == LoginVerdict::kHeld) {
        reply = StateReply("USER_LOCKED", 200, "held back after failed logins");
    } else if (cmd == "getTourList") {
        reply = TournamentList(check.account, now);
    } else if (cmd == "getTourTable") {
        reply = TournamentTable(form.Find("tour"), check.tablesVersion);
    } else {
        reply = TournamentGame(check.account, form.Find("tour"), form.Find("score"),
                               form.Find("log"), form.Find("time"), now);
    }
    reply.cmd = cmd;
    return reply;
}

PortReply CGamePortHandler::TournamentList(const AccountRecord& account, std::int64_t now) {
    if (account.alias.empty()) return StateReply("USER_NO_ALIAS");
    PortReply reply;
    reply.state = "OK";
    for (const TournamentRecord& t : store_.Tournaments(now)) {
        std::string& out = reply.body;
        out += std::to_string(t.id) + kSep + Utf8ToLatin1(t.title) + kSep +
               std::to_string(t.players) + kSep;
        AppendWholeSeconds(out, t.end - t.start);
        out += kSep;
        AppendWholeSeconds(out, t.start - now);
        out += kSep + FormatIsoTime(t.end) + kSep + std::to_string(t.seed);
        EndRecord(out);
    }
    reply.body += "STATE=OK%ALIAS=" + Utf8ToLatin1(account.alias) + "%";
    return reply;
}

// version: the store's tables version, read before the rows.
PortReply CGamePortHandler::TournamentTable(const std::string* tour, std::uint64_t version) {
    if (!tour) return StateReply("BAD_REQUEST", 400, "no tour");
    std::int64_t id = 0;
    if (!ParseInteger(*tour, id)) return StateReply("TOUR_UNAVAILABLE", 200, "tour not a number");
    PortReply reply;
    reply.state = "OK";
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto found = tables_.find(id);
        if (found != tables_.end() && found->second.version == version) {
            reply.body = found->second.records + "STATE=OK%";
            return reply;
        }
    }
    const auto rows = store_.Table(id);
    if (!rows) return StateReply("TOUR_UNAVAILABLE", 200, "unknown tournament");

    std::string& out = reply.body;
    out.reserve(rows->size() * 40 + 16);
    // Of two equal scores the game ranks the one it reads later first, so each run of equal
    // scores goes out in reverse: the earlier score stays ahead on the player's screen too.
    for (std::size_t runEnd = 0; runEnd < rows->size();) {
        const std::size_t runBegin = runEnd;
        while (runEnd < rows->size() && (*rows)[runEnd].score == (*rows)[runBegin].score)
            ++runEnd;
        for (std::size_t i = runEnd; i-- > runBegin;) {
            const ResultRecord& r = (*rows)[i];
            out += Utf8ToLatin1(r.alias);
            out += kSep;
            out += std::to_string(r.score);
            out += kSep;
            AppendScoreTime(out, r.days);
            EndRecord(out);
        }
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (tables_.size() >= kMaxCachedTables) tables_.clear();
        tables_[id] = CachedTable{version, out};
    }
    out += "STATE=OK%";
    return reply;
}

PortReply CGamePortHandler::TournamentGame(const AccountRecord& account, const std::string* tour,
                                           const std::string* score, const std::string* log,
                                           const std::string* time, std::int64_t now) {
    if (account.alias.empty()) return StateReply("USER_NO_ALIAS");
    if (!tour || !score || !log || !time)
        return StateReply("BAD_REQUEST", 400, "a result needs tour, score, log and time");
    std::int64_t id = 0;
    if (!ParseInteger(*tour, id)) return StateReply("TOUR_UNAVAILABLE", 200, "tour not a number");
    const auto t = store_.FindTournament(id);
    if (!t) return StateReply("TOUR_UNAVAILABLE", 200, "unknown tournament");
    if (now < t->start) return StateReply("TOUR_UNAVAILABLE", 200, "not started");
    // A game that ended in time may come a while after the end; its log tells when it ended.
    if (now >= t->end + t->grace) return StateReply("EXPIRED");

    std::int64_t points = 0;
    double days = 0;
    if (!ParseInteger(*score, points)) return StateReply("GAME_INVALID", 200, "score not a number");
    if (!ParseResultDays(*time, days))
        return StateReply("GAME_INVALID", 200, "time not a plain decimal");
    const ResultVerdict verdict = CheckResult(points, days, *log, *t, now);
    if (!verdict.accepted) return StateReply("GAME_INVALID", 200, verdict.reason);

    ResultClaim claim;
    claim.tournamentId = id;
    claim.accountId = account.id;
    claim.score = static_cast<std::uint32_t>(points);
    claim.days = days;
    claim.log = *log;
    claim.logDigest = LogDigest(*log);
    claim.received = now;
    const StoreOutcome outcome = store_.KeepBest(claim);
    if (outcome == StoreOutcome::kNoTournament)
        return StateReply("TOUR_UNAVAILABLE", 200, "unknown tournament");
    if (outcome == StoreOutcome::kLogTaken)
        return StateReply("GAME_INVALID", 200, "a log taken before for another result");
    return StateReply("OK", 200,
                      outcome == StoreOutcome::kKeptBetter ? "kept the better score" : "");
}
