#pragma once
// The three commands the game speaks with the tournament server's game port: fetch the list of
// tournaments (which is also the login check), fetch one tournament's table, send the player's
// result in one tournament. Each is one form body posted over an open link; the replies go into
// the tournament store. All three block until the reply is read: call them on the
// synchronisation's worker, never on the thread that draws.

#include "base/Str.h"

class CHttpLink;
struct CTournament;

// What the link is opened with for the game port.
constexpr const char16_t* kGamePortObject = u"qorvel/qoGamePort.jsp";
constexpr const char16_t* kGamePortHeaders = u"Content-Type: application/x-www-form-urlencoded";
constexpr const char16_t* kGamePortVerb = u"POST";

// What one reply may leave in the store. A reply over a limit is refused whole (result 3)
// and changes nothing.
constexpr int kMaxListRecords = 500;         // tournaments in one list reply
constexpr int kMaxStoredTournaments = 200;   // server tournaments kept: the newest
constexpr int kMaxTableRecords = 1000;       // rows in one table reply
constexpr int kMaxReplyTextLength = 255;     // characters of a title, an alias, a player name

enum ProtocolResult : int {
    kProtocolOk = 0,       // for a result: also when there was nothing to send
    kProtocolExpired = 1,  // the tournament is over
    kProtocolInvalid = 2,  // the server refused the game
    kProtocolFailed = 3,   // not sent, no state in the reply, or a state not listed
    kProtocolLoginFailed = 4,
    kProtocolUserLocked = 5,
    kProtocolNoAlias = 6,      // the account has no game alias
    kProtocolUnavailable = 9,  // the tournament or its game is not open
};

// "login=USER&pass=PASSWORD", both form-encoded: letters and digits stay, every other
// character becomes %XX of its low 8 bits. Built once a synchronisation; never stored.
CStr LoginPrefix(const CStr& user, const CStr& password);

// Stores every listed tournament the store does not hold yet, with the reply's alias as its
// player, newest first while there is room for kMaxStoredTournaments; tournaments already
// stored are left as they are, but ended ones without a waiting result go. The alias, when the
// reply has one, goes to aliasOut too.
int FetchTournamentList(CHttpLink& link, const CStr& loginPrefix, CStr* aliasOut = nullptr);
// Adds the server's rows to the tournament's table and saves it.
int FetchTournamentTable(const CTournament& t, CHttpLink& link, const CStr& loginPrefix);
// Whether the tournament's player has a row with its game log, which a sync would send.
bool HasWaitingResult(const CTournament& t);
// Sends the player's best row with its game log; no request when there is none.
int SendTournamentResult(const CTournament& t, CHttpLink& link, const CStr& loginPrefix);
