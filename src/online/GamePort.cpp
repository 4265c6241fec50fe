/*
 * Turns each game-port command into one form body, posts it over the caller's open link and maps
 * the reply's state to a result code. The login prefix, built by LoginPrefix, is passed into each
 * call and leads the body. The list fetch prunes and fills the tournament store, the table fetch
 * inserts the server's rows into one tournament's table, and the send takes the player's logged
 * row out of that table. Both fetches check the whole reply before they change the store, so a
 * refused reply leaves it as it was.
 */
#include "online/GamePort.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "online/HttpLink.h"
#include "online/ReplyParser.h"
#include "platform/registry/RegTransaction.h"
#include "stores/Tournament.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

constexpr std::int32_t kProductId = 7;

struct StateResult {
    const char16_t* state;
    int result;
};

// Each command has its own table, and a state outside it counts as failed: USER_NO_ALIAS is known
// to the list fetch, but in a reply to getTourTable it gives kProtocolFailed.
constexpr StateResult kListStates[] = {{u"OK", kProtocolOk},
                                       {u"LOGIN_FAILED", kProtocolLoginFailed},
                                       {u"USER_LOCKED", kProtocolUserLocked},
                                       {u"USER_NO_ALIAS", kProtocolNoAlias}};
constexpr StateResult kTableStates[] = {{u"OK", kProtocolOk},
                                        {u"LOGIN_FAILED", kProtocolLoginFailed},
                                        {u"USER_LOCKED", kProtocolUserLocked}};
constexpr StateResult kResultStates[] = {{u"OK", kProtocolOk},
                                         {u"EXPIRED", kProtocolExpired},
                                         {u"GAME_INVALID", kProtocolInvalid},
                                         {u"LOGIN_FAILED", kProtocolLoginFailed},
                                         {u"USER_LOCKED", kProtocolUserLocked},
                                         {u"TOUR_UNAVAILABLE", kProtocolUnavailable},
                                         {u"GAME_UNAVAILABLE", kProtocolUnavailable}};

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Letters and digits (and the characters in keep) as they are, every other character "%XX"
// of its low 8 bits.
CStr FormEncode(const CStr& text, const char16_t* keep = u"") {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t c = text.At(i);
        bool kept = IsLetterOrDigit(c);
        for (const char16_t* k = keep; *k && !kept; ++k)
            kept = *k == c;
        if (kept) {
            out.push_back(c);
        } else {
            out.push_back(u'%');
            // High hex digit first: a space is 0x20 and becomes "%20".
            out.push_back(kHex[(c >> 4) & 0xF]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return CStr(out.c_str());
}

// An empty login prefix is left out together with its "&". With "login=a&pass=b" and
// "cmd=getTourList" the body is "login=a&pass=b&cmd=getTourList&productid=7".
CStr Body(const CStr& loginPrefix, const CStr& parameters) {
    CStr body = loginPrefix;
    if (!body.IsEmpty()) body = body + CStr("&");
    return body + parameters + CStr("&productid=") + CStr(kProductId);
}

// The reply's state as a result; 3 when it has none or one not in the table.
template <std::size_t N>
int StateOf(const CHttpLink& link, const StateResult (&states)[N]) {
    CStr state;
    // "STATE=OK%" yields "OK": the value starts one character after the key and stops before the
    // "%".
    if (!link.ReplyValue(CStr("STATE"), CStr("%"), state)) return kProtocolFailed;
    for (const StateResult& s : states)
        if (state == s.state) return s.result;
    return kProtocolFailed;
}

// The player's first row, in rank order, when it carries a game log: the result to send.
const CScoreEntry* WaitingRow(const CTournamentTable& table) {
    const CTournament& t = *table.Tournament();
    for (int i = 0; i < table.Count(); ++i) {
        const CScoreEntry* row = table.EntryAt(i);
        // The search ends at the player's first row even when it has no log, so a logged row
        // further down is not sent.
        if (row->playerName == t.player) return row->log.IsEmpty() ? nullptr : row;
    }
    return nullptr;
}

// Ended tournaments leave the store, unless a result of the player waits in one to be sent.
void RemoveEnded(CTournamentList& list, std::int32_t now) {
    // Backwards, so that RemoveAt shifts only entries already visited. HasWaitingResult loads a
    // table, so the cheap tests on id and end come first; id 0 stays whatever its end.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const CTournament& t = *list.At(i);
        if (t.id != 0 && t.end < now && !HasWaitingResult(t)) list.RemoveAt(i);
    }
}

// The received tournaments the store lacks, newest first, as many as there is room for.
void StoreNewest(CTournamentList& list, CGrowArray<CTournament>& received) {
    // A tournament listed twice is taken as it is listed first.
    std::vector<const CTournament*> fresh;
    // fresh points into received, which must stay unchanged until the last Store.
    for (const CTournament& t : received) {
        bool listedBefore = false;
        for (const CTournament* f : fresh)
            listedBefore = listedBefore || f->id == t.id;
        if (!listedBefore && !list.Find(t.id)) fresh.push_back(&t);
    }
    // Stable, so tournaments with the same start keep the server's order when room runs out.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const CTournament* a, const CTournament* b) { return a->start > b->start; });
    // The local tournament takes no place in the limit. With 198 server tournaments stored and
    // five fresh ones, the two newest go in.
    int online = 0;
    for (int i = 0; i < list.Count(); ++i)
        online += list.At(i)->id != 0;
    for (const CTournament* t : fresh) {
        if (online >= kMaxStoredTournaments) break;
        list.Store(*t);
        ++online;
    }
}

}  // namespace

// Encoding keeps the two values from breaking the form: a password "a&b" goes out as "a%26b".
CStr LoginPrefix(const CStr& user, const CStr& password) {
    return CStr("login=") + FormEncode(user) + CStr("&pass=") + FormEncode(password);
}

int FetchTournamentList(CHttpLink& link, const CStr& loginPrefix, CStr* aliasOut) {
    if (!link.Send(Body(loginPrefix, CStr("cmd=getTourList")))) return kProtocolFailed;
    const int state = StateOf(link, kListStates);
    if (state != kProtocolOk) return state;
    CStr alias;
    // Without an alias the login still counts as good, but no record is read and the store stays
    // as it is.
    if (!link.ReplyValue(CStr("ALIAS"), CStr("%"), alias)) return kProtocolOk;
    if (aliasOut) *aliasOut = alias;

    const std::int32_t now = LocalNow();
    const CGrowArray<CStr> records = SplitRecords(link.Reply());
    if (records.Count() > kMaxListRecords || alias.Length() > kMaxReplyTextLength)
        return kProtocolFailed;
    CGrowArray<CTournament> received;
    for (const CStr& record : records) {
        CTournament t = ParseTournamentRecord(record, now);
        if (t.title.Length() > kMaxReplyTextLength) return kProtocolFailed;
        t.player = alias;
        // Id 0 is the local tournament, the hall of fame: never one of the server's.
        if (t.id != 0 && t.end >= now) received.Add(t);
    }
    CRegTransaction transaction;  // the list changes whole or not at all
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    // Ended tournaments go first, so their places count as free in StoreNewest.
    RemoveEnded(list, now);
    StoreNewest(list, received);
    transaction.Commit();
    return kProtocolOk;
}

int FetchTournamentTable(const CTournament& t, CHttpLink& link, const CStr& loginPrefix) {
    const CStr parameters = CStr("cmd=getTourTable&tour=") + CStr(t.id);
    if (!link.Send(Body(loginPrefix, parameters))) return kProtocolFailed;
    const int state = StateOf(link, kTableStates);
    if (state != kProtocolOk) return state;

    // The whole reply is read, and judged, before the table changes.
    const CGrowArray<CStr> records = SplitRecords(link.Reply());
    if (records.Count() > kMaxTableRecords) return kProtocolFailed;
    CGrowArray<CScoreEntry> parsed;
    for (const CStr& record : records) {
        parsed.Add(ParseTableRecord(record));
        if (parsed[parsed.Count() - 1].playerName.Length() > kMaxReplyTextLength)
            return kProtocolFailed;
    }
    // Heap copies are made only after the last record has passed, so the refusals above leave
    // nothing to free.
    CGrowArray<CScoreEntry*> rows;
    for (const CScoreEntry& row : parsed)
        rows.Add(new CScoreEntry(row));
    CTournamentTable table;
    table.Load(t);
    for (CScoreEntry* row : rows)
        table.Insert(row);
    table.Destroy(true);
    return kProtocolOk;
}

bool HasWaitingResult(const CTournament& t) {
    CTournamentTable table;
    table.Load(t);
    const CScoreEntry* row = WaitingRow(table);
    // row points into the table, so the answer is taken before Destroy.
    const bool waiting = row != nullptr;
    table.Destroy(false);
    return waiting;
}

int SendTournamentResult(const CTournament& t, CHttpLink& link, const CStr& loginPrefix) {
    CTournamentTable table;
    table.Load(t);
    const CScoreEntry* row = WaitingRow(table);
    if (!row) return kProtocolOk;

    char score[16];
    // Printed as unsigned, at most ten digits, so 16 characters hold it with its terminator.
    std::snprintf(score, sizeof score, "%u", static_cast<unsigned>(row->score));
    // The log keeps its "/" unescaped. The time goes out in days, the reverse of ParseTableRecord:
    // a scoreDate of 43200 seconds gives 0.5.
    const CStr parameters = CStr("cmd=setTourGame&tour=") + CStr(t.id) + CStr("&score=") +
                            CStr(score) + CStr("&log=") + FormEncode(row->log, u"/") +
                            CStr("&time=") + CStr(row->scoreDate * (1.0 / 86400.0));
    const bool sent = link.Send(Body(loginPrefix, parameters));
    const int result = sent ? StateOf(link, kResultStates) : kProtocolFailed;
    table.Destroy(false);
    return result;
}
