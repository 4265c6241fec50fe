/*
 * Checks tournaments, their score tables and the recording of results against a real store. Stored
 * state is compared either as the exported registry text or by loading fresh objects, so a change
 * that stays in memory does not pass. Data runs from a tournament list to one tournament and on to
 * the table loaded from it; RecordResult covers that path in one call and leaves its outcome in
 * gLastPlace, gNameEntryDue and gResultLost. Two tests have a second process lock the store's
 * file, to see what a refused write or a refused open leaves behind.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <functional>

#include "RegistryFixture.h"
#include "StoreLock.h"
#include "TempDir.h"
#include "platform/os/Clock.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "stores/RegStore.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

// The clock's start in seconds since 1970. Expected score dates are worked out from it, and it
// lies between the start and end that Online sets, so those tournaments are running.
constexpr std::int64_t kEpoch = 1100000000;

class TournamentTest : public RegistryFixture {
protected:
    // The fixture gets the start time, so dates can be compared exactly instead of within a
    // margin.
    TournamentTest() : RegistryFixture(kEpoch) {}
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; the macro makes this
        // one return too, before it works on a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(RegistryFixture::SetUp());
        // The settings and the last result are globals that outlive a test. CurrentTournament both
        // reads and changes gSettings, so a leftover id would choose another tournament here.
        gSettings = GameSettings();
        gLastPlace = -1;
        gNameEntryDue = false;
    }
    void TearDown() override {
        RegistryFixture::TearDown();
        gSettings = GameSettings();
    }
    std::string Export() const { return ExportTournaments(); }
    // Fills what a tournament from the server would bring, except maxRecords, which keeps its
    // default of 10. The seed and dates are fixed, so the exported text can be compared as a
    // whole.
    static CTournament Online(std::int32_t id, const char* title) {
        CTournament t;
        t.id = id;
        t.title = CStr(title);
        t.player = u"Ann";
        t.start = 1000000000;
        t.end = 1200000000;
        t.seed = 77;
        return t;
    }
};

TEST_F(TournamentTest, StoringATournamentWritesItsKeyAndRewritesIt) {
    // Loading before any tournament is stored counts as success with no entries, not as a failure.
    CTournamentList empty;
    EXPECT_TRUE(empty.Load(TournamentsKeyPath()));
    EXPECT_EQ(empty.Count(), 0);

    CTournamentList list;
    list.Load(TournamentsKeyPath());
    list.Store(Online(42, "Spring Cup"));
    // Numbers are exported as eight hex digits: 42 is 0000002a, the seed 77 is 0000004d and the
    // start 1000000000 is 3b9aca00.
    EXPECT_EQ(Export(),
              "REGEDIT4\n\n[Software\\qorvel\\Frothex\\Tournaments]\n\n"
              "[Software\\qorvel\\Frothex\\Tournaments\\42]\n"
              "\"TOURNAMENT_PLAYER\"=\"Ann\"\n\"TOURNAMENT_TITLE\"=\"Spring Cup\"\n"
              "\"TOURNAMENT_START_DATE\"=dword:3b9aca00\n\"TOURNAMENT_END_DATE\"=dword:47868c00\n"
              "\"TOURNAMENT_ID\"=dword:0000002a\n\"TOURNAMENT_SEED\"=dword:0000004d\n"
              "\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n\n");
    // The id decides identity: a second Store with 42 replaces the entry, so the count stays 1 and
    // the key gets the new title.
    list.Store(Online(42, "Summer Cup"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Find(42)->title == u"Summer Cup");

    CTournamentList again;
    again.Load(TournamentsKeyPath());
    ASSERT_EQ(again.Count(), 1);
    EXPECT_TRUE(again.At(0)->title == u"Summer Cup");
    EXPECT_EQ(again.At(0)->seed, 77);
    // With one entry only index 0 is valid; -1 and 1 must change nothing.
    again.RemoveAt(-1);
    again.RemoveAt(1);
    EXPECT_EQ(again.Count(), 1);
    // RemoveAt deletes the key in the store as well, with no separate save.
    again.RemoveAt(0);
    EXPECT_EQ(again.Count(), 0);
    EXPECT_FALSE(CRegistry::Instance().KeyExists("Software\\qorvel\\Frothex\\Tournaments\\42"));
}

// Makes a heap row that the tests hand straight to Insert and never delete themselves.
CScoreEntry* Row(std::uint32_t score, const char* name) {
    auto* e = new CScoreEntry();
    e->score = score;
    e->playerName = CStr(name);
    return e;
}

// Insert returns the place the row took, and an equal score goes above the older one: the second
// 300 gets place 0 and pushes "b" to 1. 2147483648 has only the top bit set, so a signed
// comparison would make it negative and rank it last instead of first.
TEST_F(TournamentTest, RowsRankByUnsignedScoreNewestFirst) {
    CTournamentTable table;
    struct Case {
        std::uint32_t score;
        const char* name;
        int place;
    };
    const Case inserts[] = {
        {100, "a", 0}, {300, "b", 0}, {200, "c", 1}, {300, "d", 0}, {2147483648u, "top bit", 0},
        {5, "e", 5}};
    for (const auto& c : inserts)
        EXPECT_EQ(table.Insert(Row(c.score, c.name)), c.place) << c.name;
    const char* order[] = {"top bit", "d", "b", "c", "a", "e"};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(table.EntryAt(i)->playerName == CStr(order[i]));
    // An index outside the rows gives null, at both ends.
    EXPECT_EQ(table.EntryAt(-1), nullptr);
    EXPECT_EQ(table.EntryAt(6), nullptr);
}

// Tied players keep their places from one load to the next; a new result still goes above.
TEST_F(TournamentTest, LoadingKeepsTheStoredOrderOfEqualScores) {
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    CTournament* local = CurrentTournament(list);
    {
        CTournamentTable table;
        table.Load(*local);
        // Each 300 goes above the one before, so the three end up as third, second, first.
        for (const char* name : {"first", "second", "third"})
            table.Insert(Row(300, name));
        table.Insert(Row(400, "top"));
        table.Insert(Row(100, "last"));
        table.Save();
    }
    // If Load put rows in by the rule for new results, the three equal ones would turn round on
    // each load. Repeating load and save shows that at once.
    const char* stored[] = {"top", "third", "second", "first", "last"};
    for (int round = 0; round < 3; ++round) {  // each game loads and saves the table
        SCOPED_TRACE(round);
        CTournamentTable table;
        table.Load(*local);
        ASSERT_EQ(table.Count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(table.EntryAt(i)->playerName == CStr(stored[i]))
                << i << ": " << table.EntryAt(i)->playerName.ToUtf8();
        table.Save();
    }
    CTournamentTable table;
    table.Load(*local);
    // Only the 400 stays above it, hence place 1.
    EXPECT_EQ(table.Insert(Row(300, "new")), 1) << "a new result goes above its equals";
}

TEST_F(TournamentTest, TwelveRowsSaveAsTenAndClearingKeepsTheKey) {
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    CTournament* local = CurrentTournament(list);
    {
        CTournamentTable table;
        table.Load(*local);
        // Scores run from 0 to 1100. The limit of ten keeps 1100 down to 200, so 100 and 0 are
        // dropped.
        for (int i = 0; i < 12; ++i)
            table.Insert(Row(static_cast<std::uint32_t>(100 * i), "p"));
        table.Save();
    }
    CTournamentTable loaded;
    loaded.Load(*local);
    EXPECT_EQ(loaded.Count(), 10);
    EXPECT_EQ(loaded.EntryAt(0)->score, 1100u);
    EXPECT_EQ(loaded.EntryAt(9)->score, 200u);

    // Clear writes to the store itself: the next table loads empty without a Save here. The
    // tournament's own values must outlive its rows, or the list would lose the tournament.
    loaded.Clear();
    CTournamentTable after;
    after.Load(*local);
    EXPECT_EQ(after.Count(), 0);
    CTournamentList still;
    still.Load(TournamentsKeyPath());
    ASSERT_NE(still.Find(0), nullptr);
    EXPECT_TRUE(still.Find(0)->player == u"Player");
    EXPECT_EQ(still.Find(0)->maxRecords, 10);
}

// An unknown current id falls back to the local tournament, id 0. If that is not stored either, it
// is created and written at once, and the setting is corrected from 9 to 0.
TEST_F(TournamentTest, TheFirstLookCreatesTheLocalTournament) {
    gSettings.currentTournamentId = 9;  // names no stored tournament
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, 0);
    EXPECT_EQ(gSettings.currentTournamentId, 0);
    EXPECT_EQ(Export(),
              "REGEDIT4\n\n[Software\\qorvel\\Frothex\\Tournaments]\n\n"
              "[Software\\qorvel\\Frothex\\Tournaments\\0]\n"
              "\"TOURNAMENT_PLAYER\"=\"Player\"\n\"TOURNAMENT_TITLE\"=\"\"\n"
              "\"TOURNAMENT_START_DATE\"=dword:00000000\n\"TOURNAMENT_END_DATE\"=dword:00000000\n"
              "\"TOURNAMENT_ID\"=dword:00000000\n\"TOURNAMENT_SEED\"=dword:00000000\n"
              "\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n\n");
}

TEST_F(TournamentTest, LocalResultsTakeTheirPlaceAndSixAreShown) {
    // Fills the table with 100 down to 10, so each later result pushes out the lowest row. A null
    // log goes with a local result.
    for (std::uint32_t s = 10; s <= 100; s += 10)
        RecordResult(s, nullptr);
    struct Case {
        std::uint32_t score;
        int place;
        bool nameDue;
    };
    // 55 has five scores above it, so place 5, and 10 drops out. 50 then has six above it, and 20
    // drops out. 1 has ten above it: place 10 is reported though no row is kept, and 30 stays
    // last.
    const Case cases[] = {
        {55, 5, true},   // the sixth best: shown, and asked for a name
        {50, 6, false},  // equal to the old 50: goes above it; stored, not shown
        {1, 10, false},  // below ten rows: not stored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordResult(c.score, nullptr), c.nameDue) << c.score;
        EXPECT_EQ(gLastPlace, c.place) << c.score;
    }
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    CTournamentTable table;
    table.Load(*CurrentTournament(list));
    EXPECT_EQ(table.Count(), 10);
    EXPECT_EQ(table.EntryAt(5)->score, 55u);
    EXPECT_EQ(table.EntryAt(9)->score, 30u);
    EXPECT_EQ(table.EntryAt(0)->scoreDate, kEpoch) << "seconds since 1970 for the local one";
    EXPECT_TRUE(table.EntryAt(0)->log.IsEmpty());
}

// An online result reports no place and asks for no name. A lower score leaves the row alone; an
// equal or higher one replaces its log and date.
TEST_F(TournamentTest, AnOnlinePlayerKeepsOneRowThatOnlyImproves) {
    {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        list.Store(Online(42, "Spring Cup"));
    }
    gSettings.currentTournamentId = 42;
    const CStr firstLog("A1100/A6/1/B164/"), lowLog("A1/"), highLog("A1200/");
    EXPECT_FALSE(RecordResult(500, &firstLog));
    EXPECT_EQ(gLastPlace, -1);
    // Moves the clock on by five seconds, so the date tells which result wrote the row.
    CClock::Sleep(5000);
    EXPECT_FALSE(RecordResult(400, &lowLog));
    // Reads the row back from the store each time, as RecordResult keeps no table the test could
    // look at.
    auto rows = [] {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        auto table = std::make_unique<CTournamentTable>();
        table->Load(*list.Find(42));
        return table;
    };
    {
        auto table = rows();
        ASSERT_EQ(table->Count(), 1);
        EXPECT_EQ(table->EntryAt(0)->score, 500u);
        EXPECT_TRUE(table->EntryAt(0)->log == firstLog);
        // Online dates count from the tournament's start: 1100000000 - 1000000000 = 100000000. The
        // later equal result gives 100000005.
        EXPECT_EQ(table->EntryAt(0)->scoreDate, kEpoch - 1000000000);
    }
    EXPECT_FALSE(RecordResult(500, &highLog));
    auto table = rows();
    ASSERT_EQ(table->Count(), 1);
    EXPECT_TRUE(table->EntryAt(0)->log == highLog) << "an equal score takes the new log";
    EXPECT_EQ(table->EntryAt(0)->scoreDate, kEpoch + 5 - 1000000000);
}

// While another program holds the store's write lock longer than the store waits, every
// operation that writes says it failed and leaves the store as it was.
TEST_F(TournamentTest, AWriteTheStoreDidNotTakeIsReportedAndLeavesNothingHalfDone) {
    const std::string file = dir_.Path() + "/registry.sqlite3";
    {
        // Leaves two tournaments, 42 and the local 0 that CurrentTournament creates, so that there
        // is something to save, clear and remove.
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        list.Store(Online(42, "Spring Cup"));
        CTournamentTable table;
        table.Load(*CurrentTournament(list));
        for (std::uint32_t s = 100; s <= 300; s += 100)
            table.Insert(Row(s, "p"));
        ASSERT_TRUE(table.Save());
    }
    struct Case {
        const char* name;
        std::function<bool()> write;
    };
    // Returns a copy, because the list it comes from ends with the call.
    auto local = [] {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        return *list.Find(0);
    };
    // Each write returns true only if the store took it. RecordResult's own return value says
    // whether a name is due, so that case asks gResultLost instead.
    const Case cases[] = {
        {"saving a table",
         [&] {
             CTournamentTable table;
             table.Load(local());
             table.Insert(Row(1000, "new"));
             return table.Save();
         }},
        {"clearing a table",
         [&] {
             CTournamentTable table;
             table.Load(local());
             return table.Clear();
         }},
        {"storing a tournament",
         [] {
             CTournamentList list;
             list.Load(TournamentsKeyPath());
             return list.Store(Online(43, "Autumn Cup"));
         }},
        {"removing a tournament",
         [] {
             CTournamentList list;
             list.Load(TournamentsKeyPath());
             return list.RemoveAt(1);
         }},
        {"recording a result",
         [] {
             RecordResult(5000, nullptr);
             return !gResultLost;
         }},
    };
    const std::string before = Export();
    // Shortens the wait so that each refused write gives up quickly while the lock is still held.
    CRegistry::Instance().SetBusyWait(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int release = -1;
        const pid_t holder = HoldStoreLock(file, kWriteLock, 60000, &release);
        ASSERT_GT(holder, 0);
        EXPECT_FALSE(c.write());
        // Closing the descriptor lets the holder go, and waitpid makes sure it has ended before
        // the store is read and the next case takes the lock.
        close(release);
        waitpid(holder, nullptr, 0);
        EXPECT_EQ(Export(), before);
    }
    EXPECT_FALSE(gNameEntryDue) << "no name for a result that is not there";
    EXPECT_EQ(gLastPlace, -1);
    // The registry is one object for the whole process, so the usual wait is put back.
    CRegistry::Instance().SetBusyWait(CRegistry::kBusyWaitMs);
    EXPECT_TRUE(RecordResult(5000, nullptr)) << "the best result asks for a name";
    EXPECT_FALSE(gResultLost) << "a saved result clears it";
    EXPECT_EQ(gLastPlace, 0);
}

// A store that another program held at start is tried again when a result is to be saved,
// without waiting for the lock (as the running game writes): the results played after the lock
// went are kept.
TEST_F(TournamentTest, AStoreHeldAtStartIsTriedAgainForEachResultWithoutWaiting) {
    // The fixture's store is closed first, so that Open meets the lock.
    CRegistry::Instance().Close();
    CRegistry::Instance().SetBusyWait(100);
    int release = -1;
    // The exclusive locking mode shuts out readers too, which BEGIN EXCLUSIVE alone does not do in
    // SQLite's WAL mode. The update writes every value back unchanged.
    const pid_t holder = HoldStoreLock(
        RegistryFile(),
        "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE vals SET data = data;", 60000,
        &release);
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(CRegistry::Instance().Open(RegistryFile()));
    EXPECT_NE(CRegistry::Instance().OpenNotice().find("held by another program"),
              std::string::npos);
    // The usual wait is back before timing starts, so a quick return cannot come from the
    // shortened one.
    CRegistry::Instance().SetBusyWait(CRegistry::kBusyWaitMs);
    CRegistry::Instance().WriteBehind(true);
    const auto start = std::chrono::steady_clock::now();
    RecordResult(4000, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the result waited for the lock";
    EXPECT_TRUE(gResultLost) << "still held";
    close(release);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(RecordResult(5000, nullptr));
    EXPECT_FALSE(gResultLost);
    EXPECT_TRUE(CRegistry::Instance().IsWritable());
    // With write-behind on, a recorded result may not be in the file yet; the queue is finished
    // before the export looks for 5000, which is 00001388 in hex.
    EXPECT_TRUE(CRegistry::Instance().FinishWrites(CRegistry::kBusyWaitMs));
    const std::string stored = Export();
    EXPECT_NE(stored.find("\"SCORE\"=dword:00001388"), std::string::npos) << stored;
}

TEST_F(TournamentTest, AStartNearTheLowestNumberStillRecordsTheResult) {
    {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        CTournament t = Online(42, "Edge Cup");
        // The seconds since this start are 1100000000 + 2147483645 = 3247483645, more than a
        // signed 32-bit number holds. The expected date is therefore worked out unsigned and wraps
        // to -1047483651; the result must still be stored.
        t.start = INT32_MIN + 3;
        list.Store(t);
    }
    gSettings.currentTournamentId = 42;
    const CStr log("A1/");
    RecordResult(700, &log);
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    CTournamentTable table;
    table.Load(*list.Find(42));
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.EntryAt(0)->score, 700u);
    EXPECT_EQ(table.EntryAt(0)->scoreDate,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(kEpoch) - 0x80000003u))
        << "the seconds since the start, wrapped";
}

}  // namespace
