// The three game-port commands against a real HTTP server on 127.0.0.1: the bodies byte for
// byte, every state's result, and what each command leaves in the tournament store.
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "TempDir.h"
#include "TestHttpServer.h"
#include "online/GamePort.h"
#include "online/HttpLink.h"
#include "platform/os/Clock.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

// The present, as the tests count it: expected starts and ends are this value plus an offset in
// seconds, 86400 to a day.
constexpr std::int64_t kEpoch = 1100000000;

class GamePortTest : public RegistryFixture {
protected:
    GamePortTest() : RegistryFixture(kEpoch) {}
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function, so the macro is what
        // stops this one before it opens the link.
        ASSERT_NO_FATAL_FAILURE(RegistryFixture::SetUp());
        ASSERT_TRUE(link_.Open(CStr(server_.Address().c_str()), kGamePortObject, kGamePortHeaders,
                               kGamePortVerb));
    }
    static std::string Export() { return ExportTournaments(); }
    // Tournament 12, whose player is ann, stored with the given rows.
    static CTournament StoreTournament(
        const std::vector<std::tuple<const char*, std::uint32_t, const char*>>& rows) {
        CTournament t;
        t.id = 12;
        t.title = u"Spring Cup";
        t.player = u"ann";
        t.start = kEpoch - 1000;
        t.end = kEpoch + 100000;
        t.seed = 9;
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        list.Store(t);
        // The list stores the tournament first, then t becomes a copy of the entry the list holds.
        // The table is loaded from that stored form, and the copy stays valid for the caller once
        // the list is gone.
        t = *list.Find(12);
        CTournamentTable table;
        table.Load(t);
        for (const auto& [name, score, log] : rows) {
            auto* e = new CScoreEntry();
            e->playerName = CStr(name);
            e->score = score;
            // Half a day in seconds; a result sends it in days, so 43200 / 86400 goes out as
            // time=0.500000.
            e->scoreDate = 43200;
            e->log = CStr(log);
            table.Insert(e);
        }
        table.Destroy(true);
        return t;
    }
    // The login is bob while the tournament's player is ann, so a command that mixed up the two
    // would send or store the wrong rows.
    static CStr Bob() { return LoginPrefix(CStr("bob"), CStr("pw")); }

    TestHttpServer server_;
    CHttpLink link_;
};

TEST(LoginPrefix, LettersAndDigitsStayEverythingElseIsEncoded) {
    struct Case {
        const char16_t* user;
        const char16_t* password;
        const char* prefix;
    };
    // Punctuation that many URL encoders leave bare (. - _ ~) is encoded here too, and a space
    // becomes %20, not a plus sign. The euro sign U+20AC loses its high byte and goes out as %AC.
    // Empty strings still give both field names.
    const Case cases[] = {
        {u"bob", u"pw", "login=bob&pass=pw"},
        {u"bob", u"a&b", "login=bob&pass=a%26b"},
        {u"bob", u"a b", "login=bob&pass=a%20b"},
        {u"Ann.B-c_d~e", u"%=+", "login=Ann%2EB%2Dc%5Fd%7Ee&pass=%25%3D%2B"},
        {u"J\u00f6rg", u"\u20ac9", "login=J%F6rg&pass=%AC9"},  // the low 8 bits
        {u"", u"", "login=&pass="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(LoginPrefix(c.user, c.password).ToUtf8(), c.prefix);
    }
}

TEST_F(GamePortTest, EachCommandSendsItsBodyByteForByte) {
    const CTournament t = StoreTournament({{"ann", 3500, "A13/5/"}});
    // One reply answers all five commands, since it stays set until it is replaced. It has no
    // alias and no records, which the list command still takes as success.
    server_.Reply("STATE=OK%");
    EXPECT_EQ(FetchTournamentList(link_, Bob()), kProtocolOk);
    EXPECT_EQ(FetchTournamentList(link_, LoginPrefix(CStr("bob"), CStr("a& b"))), kProtocolOk);
    // An empty prefix leaves out the login fields and their ampersand, so the body starts directly
    // with cmd.
    EXPECT_EQ(FetchTournamentList(link_, CStr()), kProtocolOk);
    EXPECT_EQ(FetchTournamentTable(t, link_, Bob()), kProtocolOk);
    EXPECT_EQ(SendTournamentResult(t, link_, Bob()), kProtocolOk);
    const std::vector<std::string> expected = {
        "login=bob&pass=pw&cmd=getTourList&productid=7",
        "login=bob&pass=a%26%20b&cmd=getTourList&productid=7",
        "cmd=getTourList&productid=7",
        "login=bob&pass=pw&cmd=getTourTable&tour=12&productid=7",
        "login=bob&pass=pw&cmd=setTourGame&tour=12&score=3500&log=A13/5/&time=0.500000"
        "&productid=7",
    };
    // Comparing the whole vector also checks that each command sent exactly one request, and in
    // this order.
    EXPECT_EQ(server_.Bodies(), expected);
}

TEST_F(GamePortTest, AResultSendsTheLogSafelyAndTheFullUnsignedScore) {
    // The score is above 2147483647, the largest signed 32-bit value; passed through a signed int
    // it would go out as -1294967296. The log holds an ampersand and an equals sign, which sent
    // bare would split it into an extra form field x=2. Its slashes stay bare, as the A13/5/ log
    // of the previous test shows.
    const CTournament t = StoreTournament({{"ann", 3000000000u, "A1&x=2"}});
    server_.Reply("STATE=OK%");
    EXPECT_EQ(SendTournamentResult(t, link_, Bob()), kProtocolOk);
    ASSERT_EQ(server_.Bodies().size(), 1u);
    EXPECT_EQ(server_.Bodies()[0],
              "login=bob&pass=pw&cmd=setTourGame&tour=12&score=3000000000&log=A1%26x%3D2"
              "&time=0.500000&productid=7");
}

TEST_F(GamePortTest, EveryStateGivesItsResult) {
    const CTournament t = StoreTournament({{"ann", 3500, "A13/5/"}});
    enum Command { kList, kTable, kResult };
    struct Case {
        Command command;
        const char* reply;
        int result;
    };
    // The same state can mean different things to different commands: USER_NO_ALIAS has a result
    // of its own for the list only, and EXPIRED for a sent result only. The value is matched
    // exactly, so lower case or a leading space fails, and without its closing percent sign it
    // does not count as a state at all.
    const Case cases[] = {
        {kList, "STATE=OK%", kProtocolOk},
        {kList, "STATE=LOGIN_FAILED%", kProtocolLoginFailed},
        {kList, "STATE=USER_LOCKED%", kProtocolUserLocked},
        {kList, "STATE=USER_NO_ALIAS%", kProtocolNoAlias},
        {kList, "STATE=EXPIRED%", kProtocolFailed},
        {kList, "STATE=ok%", kProtocolFailed},
        {kList, "STATE=OK", kProtocolFailed},
        {kList, "ALIAS=ann%", kProtocolFailed},
        {kTable, "STATE=OK%", kProtocolOk},
        {kTable, "STATE=LOGIN_FAILED%", kProtocolLoginFailed},
        {kTable, "STATE=USER_LOCKED%", kProtocolUserLocked},
        {kTable, "STATE=USER_NO_ALIAS%", kProtocolFailed},
        {kTable, "", kProtocolFailed},
        {kResult, "STATE=OK%", kProtocolOk},
        {kResult, "STATE=EXPIRED%", kProtocolExpired},
        {kResult, "STATE=GAME_INVALID%", kProtocolInvalid},
        {kResult, "STATE=LOGIN_FAILED%", kProtocolLoginFailed},
        {kResult, "STATE=USER_LOCKED%", kProtocolUserLocked},
        {kResult, "STATE=TOUR_UNAVAILABLE%", kProtocolUnavailable},
        {kResult, "STATE=GAME_UNAVAILABLE%", kProtocolUnavailable},
        {kResult, "STATE=USER_NO_ALIAS%", kProtocolFailed},
        {kResult, "STATE= OK%", kProtocolFailed},
        {kResult, "nothing to see", kProtocolFailed},
    };
    auto run = [&](Command command) {
        switch (command) {
            case kList:
                return FetchTournamentList(link_, Bob());
            case kTable:
                return FetchTournamentTable(t, link_, Bob());
            case kResult:
                return SendTournamentResult(t, link_, Bob());
        }
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + ": " + c.reply);
        server_.Reply(c.reply);
        EXPECT_EQ(run(c.command), c.result);
    }
    // An error page, and a server that cannot be reached, fail every command.
    server_.SetHandler([](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html><body>500 Internal Server Error</body></html>", "text/html");
    });
    for (Command command : {kList, kTable, kResult})
        EXPECT_EQ(run(command), kProtocolFailed) << "error page, command " << command;
    // Aborting comes last, because the link sends nothing for the commands after it. Other tests
    // are not affected, as each gets a fixture with a link of its own.
    link_.Abort();
    for (Command command : {kList, kTable, kResult})
        EXPECT_EQ(run(command), kProtocolFailed) << "not sent, command " << command;
}

TEST_F(GamePortTest, TheListStoresNewTournamentsAndLeavesStoredOnesAlone) {
    StoreTournament({});  // 12, "Spring Cup"
    // Six records leave three tournaments. Number 12 is already stored and keeps its old title,
    // seed and start, the second 13 loses to the first, and 0 is refused. The fourth field is the
    // length in days, the fifth the start in days from now, and the last the seed.
    server_.Reply(
        "12#|Renamed#|4#|1#|0#|2005-01-01#|1 <br>"
        "13#|Summer Cup#|2#|7#|-2#|2004-11-23#|555 <br>"
        "14#|Tomorrow#|0#|0.5#|1.25#|x#|-8 <br>"
        "13#|Twice#|2#|1#|1#|x#|1 <br>"
        "0#|Local#|0#|1#|0#|x#|5 <br>"
        "STATE=OK%ALIAS=ann%");
    ASSERT_EQ(FetchTournamentList(link_, Bob()), kProtocolOk);

    CTournamentList list;
    list.Load(TournamentsKeyPath());
    ASSERT_EQ(list.Count(), 3);
    const CTournament* kept = list.Find(12);
    EXPECT_EQ(kept->title.ToUtf8(), "Spring Cup");
    EXPECT_EQ(kept->seed, 9);
    EXPECT_EQ(kept->start, kEpoch - 1000);

    const CTournament* summer = list.Find(13);
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(summer->title.ToUtf8(), "Summer Cup");
    // The player comes from the reply's ALIAS, not from the login bob.
    EXPECT_EQ(summer->player.ToUtf8(), "ann");
    // Two days back is 2 * 86400 = 172800 seconds, and the length of seven days is 604800.
    EXPECT_EQ(summer->start, kEpoch - 172800);
    EXPECT_EQ(summer->end, summer->start + 604800);
    EXPECT_EQ(summer->seed, 555);
    EXPECT_EQ(summer->maxRecords, 10);
    EXPECT_EQ(summer->keyPath.ToUtf8(), "Software\\qorvel\\Frothex\\Tournaments\\13");

    const CTournament* tomorrow = list.Find(14);
    ASSERT_NE(tomorrow, nullptr);
    // Fractions of a day count: 1.25 * 86400 = 108000 for the start and 0.5 * 86400 = 43200 for
    // the length.
    EXPECT_EQ(tomorrow->start, kEpoch + 108000);
    EXPECT_EQ(tomorrow->end, kEpoch + 108000 + 43200);
    EXPECT_EQ(tomorrow->seed, -8);
    EXPECT_EQ(list.Find(0), nullptr) << "the local tournament's id is never the server's";
}

TEST_F(GamePortTest, AListWithoutStateAliasOrRecordsStoresNothing) {
    // Each reply lacks one thing the store needs: the alias, the records, or an OK state. The
    // third has a good record and an alias, so the refused state alone must keep them out.
    const char* replies[] = {
        "13#|Summer Cup#|2#|7#|-2#|x#|555 <br>STATE=OK%",
        "STATE=OK%ALIAS=ann%",
        "13#|Summer Cup#|2#|7#|-2#|x#|555 <br>STATE=LOGIN_FAILED%ALIAS=ann%",
    };
    // Comparing exports catches more than a count of the list would, such as a key left behind
    // without a usable tournament.
    const std::string empty = Export();
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        server_.Reply(reply);
        FetchTournamentList(link_, Bob());
        EXPECT_EQ(Export(), empty);
    }
    // A server that drops the connection before the state leaves no trace either.
    server_.SetHandler([](const httplib::Request&, httplib::Response& res) {
        // The response announces 300 bytes, but the provider writes 44 and returns false, which
        // makes the server drop the connection in the middle of record 14.
        res.set_content_provider(
            300, "text/html", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                const std::string part = "13#|Summer Cup#|2#|7#|-2#|x#|555 <br>14#|Aut";
                sink.write(part.data(), part.size());
                return false;
            });
    });
    EXPECT_EQ(FetchTournamentList(link_, Bob()), kProtocolFailed);
    // The link still holds what arrived, including a complete record 13. This shows that the store
    // is unchanged because the reply was cut short, not because nothing came.
    EXPECT_EQ(link_.Reply().ToUtf8(), "13#|Summer Cup#|2#|7#|-2#|x#|555 <br>14#|Aut");
    EXPECT_EQ(Export(), empty);
}

TEST_F(GamePortTest, ATableGetsTheServersRowsWithoutLogs) {
    const CTournament t = StoreTournament({{"ann", 100, "A1/"}});
    // Times are days: 1.5 gives 129600 seconds and 0.25 gives 21600, while dee's missing time
    // becomes 0. Ann's stored row has the lowest score, so it moves from first to fourth place and
    // must keep its log there.
    server_.Reply("bob#|3500#|1.5 <br>cid#|200#|0.25 <br>dee#|150 <br>STATE=OK%");
    ASSERT_EQ(FetchTournamentTable(t, link_, Bob()), kProtocolOk);

    CTournamentTable table;
    table.Load(t);
    struct Row {
        const char* name;
        std::uint32_t score;
        std::int32_t date;
        const char* log;
    };
    const Row expected[] = {{"bob", 3500, 129600, ""},
                            {"cid", 200, 21600, ""},
                            {"dee", 150, 0, ""},  // a record without its time
                            {"ann", 100, 43200, "A1/"}};
    // The count is asserted first, so the loop never asks for a row that is not there.
    ASSERT_EQ(table.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.EntryAt(i)->playerName.ToUtf8(), expected[i].name);
        EXPECT_EQ(table.EntryAt(i)->score, expected[i].score);
        EXPECT_EQ(table.EntryAt(i)->scoreDate, expected[i].date);
        EXPECT_EQ(table.EntryAt(i)->log.ToUtf8(), expected[i].log);
    }
}

TEST_F(GamePortTest, ATableReplyThatFailsLeavesTheTableAsItWas) {
    const CTournament t = StoreTournament({{"ann", 100, "A1/"}});
    const std::string before = Export();
    const char* replies[] = {"bob#|3500#|1.5 <br>STATE=LOGIN_FAILED%", "bob#|3500#|1.5 <br>"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        server_.Reply(reply);
        // The two replies fail differently, one as a failed login and the other for want of a
        // state, so the check is just that neither is OK.
        EXPECT_NE(FetchTournamentTable(t, link_, Bob()), kProtocolOk);
        EXPECT_EQ(Export(), before);
    }
}

TEST_F(GamePortTest, OnlyThePlayersFirstRowWithALogIsSent) {
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, std::uint32_t, const char*>> rows;
        const char* sent;  // the score and log sent, or nullptr for no request
    };
    // The search stops at the player's best row. If that row has no log nothing is sent, even when
    // a lower one has a log, as in the third case. Names are compared with case, so Ann is not
    // ann.
    const Case cases[] = {
        {"rows of other players only", {{"bob", 900, "A1/"}, {"Ann", 800, "A2/"}}, nullptr},
        {"the player's row without a log", {{"bob", 900, "A1/"}, {"ann", 800, ""}}, nullptr},
        {"the best row has no log", {{"ann", 900, ""}, {"ann", 800, "A2/"}}, nullptr},
        {"the player's best row",
         {{"bob", 990, "B1/"}, {"ann", 900, "A1/"}, {"ann", 800, "A2/"}},
         "score=900&log=A1/"},
    };
    server_.Reply("STATE=OK%");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        // The cases share one store and the same tournament id, so the previous case is cleared
        // away first. Otherwise ann's 900 without a log could stand before the 900 with a log that
        // the last case expects to be sent.
        while (list.Count() > 0)
            list.RemoveAt(0);
        const CTournament t = StoreTournament(c.rows);
        const std::string before = Export();
        // The server keeps counting across the cases, so each one compares with the count before
        // its own command. Having nothing to send still returns kProtocolOk, which leaves this
        // count as the only sign of whether a request went out.
        const std::size_t requests = server_.Seen().size();
        EXPECT_EQ(SendTournamentResult(t, link_, Bob()), kProtocolOk);
        if (c.sent) {
            ASSERT_EQ(server_.Seen().size(), requests + 1);
            EXPECT_NE(server_.Bodies().back().find(c.sent), std::string::npos);
        } else {
            EXPECT_EQ(server_.Seen().size(), requests);
        }
        EXPECT_EQ(Export(), before) << "sending changes nothing in the store";
    }
}

}  // namespace

namespace {

// The start offset is id / 1000 days, so a higher id starts later: 1100 starts in 1.1 days and
// 1101 in 1.101. With a length of two days, none of these has ended.
std::string ListRecords(int first, int count, const std::string& title = "Cup") {
    std::string records;
    for (int id = first; id < first + count; ++id)
        records += std::to_string(id) + "#|" + title + "#|7#|2#|" + std::to_string(id / 1000.0) +
                   "#|x#|1 <br>";
    return records;
}

// Scores fall by one from 5000, so three records give 5000, 4999 and 4998.
std::string TableRecords(int count, const std::string& name = "bob") {
    std::string records;
    for (int i = 0; i < count; ++i)
        records += name + "#|" + std::to_string(5000 - i) + "#|0.5 <br>";
    return records;
}

}  // namespace

// A reply past what the store keeps, in count or in length, is refused whole: the command
// fails as a broken reply does, and the store stays as it was.
TEST_F(GamePortTest, AReplyOverALimitIsRefusedWholeAndChangesNothing) {
    const CTournament t = StoreTournament({{"ann", 100, "A1/"}});
    const std::string before = Export();
    // One character past the limit, so the length check is tested right at its edge.
    const std::string longText(kMaxReplyTextLength + 1, 'x');
    struct Case {
        const char* name;
        bool table;
        std::string reply;
    };
    // Each reply ends in an OK state and breaks one limit, so a refusal can't come from anything
    // else. In the last case three rows take 57 bytes and the state 9; with ten bytes fewer than
    // the maximum in spaces before them, the reply is 56 bytes too long.
    const Case cases[] = {
        {"one tournament too many", false,
         ListRecords(100, kMaxListRecords + 1) + "STATE=OK%ALIAS=ann%"},
        {"100,000 tournaments", false, ListRecords(100, 100000) + "STATE=OK%ALIAS=ann%"},
        {"a title too long", false, ListRecords(100, 3, longText) + "STATE=OK%ALIAS=ann%"},
        {"an alias too long", false, ListRecords(100, 3) + "STATE=OK%ALIAS=" + longText + "%"},
        {"one row too many", true, TableRecords(kMaxTableRecords + 1) + "STATE=OK%"},
        {"a player's name too long", true, TableRecords(3, longText) + "STATE=OK%"},
        {"a reply over its size", true,
         std::string(CHttpLink::kMaxReplyBytes - 10, ' ') + TableRecords(3) + "STATE=OK%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Reply(c.reply);
        EXPECT_EQ(c.table ? FetchTournamentTable(t, link_, Bob()) : FetchTournamentList(link_, Bob()),
                  kProtocolFailed);
        EXPECT_EQ(Export(), before);
    }
    // At the limits the replies are taken.
    server_.Reply(TableRecords(kMaxTableRecords) + "STATE=OK%");
    EXPECT_EQ(FetchTournamentTable(t, link_, Bob()), kProtocolOk);
    server_.Reply(ListRecords(100, kMaxListRecords, std::string(kMaxReplyTextLength, 'x')) +
                  "STATE=OK%ALIAS=ann%");
    EXPECT_EQ(FetchTournamentList(link_, Bob()), kProtocolOk);
    EXPECT_NE(Export(), before);
}

// The store keeps the newest tournaments while it has room, and every list drops the ended ones
// that have no result of the player left to send.
TEST_F(GamePortTest, TheListKeepsTheNewestAndDropsEndedTournaments) {
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    // Both tournaments ended 10000 seconds ago and differ only in the row that 8 gets below, so
    // that row decides which of them stays.
    for (std::int32_t id : {7, 8}) {
        CTournament ended;
        ended.id = id;
        ended.player = u"ann";
        ended.start = kEpoch - 20000;
        ended.end = kEpoch - 10000;
        list.Store(ended);
    }
    CTournamentTable waiting;
    waiting.Load(*list.Find(8));
    auto* row = new CScoreEntry();
    row->playerName = u"ann";
    row->score = 10;
    // The log matters: a row without one is never sent, so it would not count as a result still
    // waiting.
    row->log = u"A1/";
    waiting.Insert(row);
    waiting.Destroy(true);

    // 300 running tournaments, each newer than the one before, and one that has ended.
    server_.Reply(ListRecords(1000, 300) + "9#|Over#|1#|1#|-5#|x#|1 <br>STATE=OK%ALIAS=ann%");
    ASSERT_EQ(FetchTournamentList(link_, Bob()), kProtocolOk);
    CTournamentList after;
    after.Load(TournamentsKeyPath());
    // Number 8 keeps its place although it is older than all the new ones. The 199 tournaments
    // from 1101 to 1299 and this one make 200, which is why 1100 is the newest to go.
    EXPECT_EQ(after.Count(), kMaxStoredTournaments);
    EXPECT_EQ(after.Find(7), nullptr) << "ended, nothing to send";
    EXPECT_NE(after.Find(8), nullptr) << "ended, but its result waits";
    EXPECT_EQ(after.Find(9), nullptr) << "ended when it was listed";
    EXPECT_EQ(after.Find(1100), nullptr) << "among the oldest";
    EXPECT_NE(after.Find(1101), nullptr);
    EXPECT_NE(after.Find(1299), nullptr);
}
