// Cutting game-port replies into records and fields, and reading their numbers, at the edges a
// well-formed reply never shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "online/ReplyParser.h"

namespace {

// Copies the parser's strings into standard ones, so that one EXPECT_EQ compares a whole list in
// order and prints both sides when they differ.
std::vector<std::string> Texts(const CGrowArray<CStr>& items) {
    std::vector<std::string> texts;
    for (const CStr& s : items)
        texts.push_back(s.ToUtf8());
    return texts;
}

// A "<" ends a record and takes the character before it along; four characters from the "<" on are
// then skipped. In "a <<<<b <br>" the first "<" is at index 2, so the record is "a", the scan goes
// on at index 6 and "b" follows. A record that would be empty is left out, as in "x<", and text
// after the last marker is no record.
TEST(ReplyParser, RecordsEndOneCharacterBeforeEachMarker) {
    struct Case {
        const char* reply;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a#|b <br>c#|d <br>STATE=OK%", {"a#|b", "c#|d"}},
        {"STATE=OK%ALIAS=ann%", {}},
        {"", {}},
        {"ab<br>", {"a"}},               // the character before "<" goes, whatever it is
        {"<br>x <br>STATE=OK%", {"x"}},  // a marker at the very start ends no record
        {"ab <br><br>cd <br>", {"ab", "cd"}},
        {"ab <b", {"ab"}},  // a marker cut short at the end
        {"ab <", {"ab"}},
        {"x<", {}},
        {"<", {}},
        {"a <<<<b <br>", {"a", "b"}},  // the marker's tail may hold another "<"
        {"a <br>b <br>tail", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(Texts(SplitRecords(CStr(c.reply))), c.records);
    }
}

// The count asked for, not the text, sets how many fields come back: missing ones are empty and
// surplus text stays in the last. In "a##b" the cut is at index 1, index 2 is skipped whatever it
// holds, and the second field begins at index 3.
TEST(ReplyParser, FieldsAreCutAtHashAndOneMoreCharacter) {
    struct Case {
        const char* record;
        int count;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a#|b#|c", 3, {"a", "b", "c"}},
        {"a#|b", 3, {"a", "b", ""}},
        {"a", 3, {"a", "", ""}},
        {"", 3, {"", "", ""}},
        {"a#|b#|c#|d", 3, {"a", "b", "c#|d"}},  // the last field runs to the end
        {"a#", 3, {"a", "", ""}},               // the skipped character lies past the end
        {"#|#|", 3, {"", "", ""}},
        {"a##b", 2, {"a", "b"}},  // the skipped character may be a "#"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Texts(SplitFields(CStr(c.record), c.count)), c.fields);
    }
}

TEST(ReplyParser, NumbersReadAsTheCLibraryReadsThem) {
    struct Whole {
        const char* text;
        std::int32_t value;
    };
    // Reading stops at the first character that cannot belong to the number, text without digits
    // gives 0, and a value outside 32 bits becomes the nearer end of the range.
    const Whole wholes[] = {{"42", 42},
                            {"  -7x", -7},
                            {"+5", 5},
                            {"abc", 0},
                            {"", 0},
                            {"3.9", 3},
                            {"- 4", 0},
                            {"99999999999", 2147483647},
                            {"-99999999999", std::numeric_limits<std::int32_t>::min()}};
    for (const Whole& c : wholes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWholeNumber(CStr(c.text)), c.value);
    }
    struct Real {
        const char* text;
        double value;
    };
    const Real reals[] = {{"1.5", 1.5},     {"-2", -2.0},     {".5", 0.5},        {"7e0", 7.0},
                          {"2.5e-1", 0.25}, {"1e", 1.0},      {"x", 0.0},         {" 3 ", 3.0},
                          {"1,5", 1.0},     {"-", 0.0},       {"1e-999", 0.0},    {"1.5x", 1.5},
                          {"1.5e+1", 15.0}, {"00.00e5", 0.0}, {"0.001e-999", 0.0}};
    for (const Real& c : reals) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseRealNumber(CStr(c.text)), c.value);
    }
    for (const char* huge : {"1e999", "0.001e999", "-1e999"}) {
        SCOPED_TRACE(huge);
        EXPECT_TRUE(std::isinf(ParseRealNumber(CStr(huge))));
    }
    // The 400 digits alone exceed the largest double, so the exponent must count before the value
    // overflows: about 1e400 times 1e-100. The tolerance of 1e286 is one part in 1e14.
    const std::string manyDigits = std::string(400, '9') + "e-100";  // 1e300
    EXPECT_NEAR(ParseRealNumber(CStr(manyDigits.c_str())), 1e300, 1e286);
}

TEST(ReplyParser, RecordsBecomeTournamentsAndRows) {
    constexpr std::int32_t now = 1100000000;
    const CTournament t = ParseTournamentRecord(CStr("12#|Spring Cup#|3#|7#|-2#|x#|555"), now);
    EXPECT_EQ(t.id, 12);
    EXPECT_EQ(t.title.ToUtf8(), "Spring Cup");
    // The fifth field is the start in days from now, -2 * 86400 = -172800 s; the fourth is the
    // length, 7 * 86400 = 604800 s.
    EXPECT_EQ(t.start, now - 172800);
    EXPECT_EQ(t.end, now - 172800 + 604800);
    EXPECT_EQ(t.seed, 555);
    EXPECT_TRUE(t.player.IsEmpty());
    EXPECT_EQ(t.maxRecords, 10);

    // Fields cut off the end read as empty and so as 0: no offset and no length, which puts both
    // dates at now.
    const CTournament missing = ParseTournamentRecord(CStr("12#|Spring"), now);
    EXPECT_EQ(missing.id, 12);
    EXPECT_EQ(missing.start, now);
    EXPECT_EQ(missing.end, now);
    EXPECT_EQ(missing.seed, 0);

    // Days far outside the clock's range count as the most seconds it holds, never wrapping.
    const CTournament huge = ParseTournamentRecord(CStr("5#|T#|-#|1e300#|-1e300#|-#|1"), now);
    EXPECT_EQ(huge.start, now - 2147483647);
    // Compared in 64 bits, because 2147483648 does not fit the dates' own type. The start here is
    // -1047483647 and the end 1100000001.
    EXPECT_EQ(std::int64_t{huge.end}, std::int64_t{huge.start} + 2147483648);
    const CTournament far = ParseTournamentRecord(CStr("5#|T#|-#|1e300#|1e300#|-#|1"), now);
    EXPECT_EQ(far.start, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(far.end, std::numeric_limits<std::int32_t>::max());

    const CScoreEntry row = ParseTableRecord(CStr("bob#|3500#|1.5"));
    EXPECT_EQ(row.playerName.ToUtf8(), "bob");
    EXPECT_EQ(row.score, 3500u);
    // The date is in days too, fractions included: 1.5 * 86400 = 129600 s.
    EXPECT_EQ(row.scoreDate, 129600);
    EXPECT_TRUE(row.log.IsEmpty());

    const CScoreEntry cut = ParseTableRecord(CStr("bob"));
    EXPECT_EQ(cut.score, 0u);
    EXPECT_EQ(cut.scoreDate, 0);
    EXPECT_EQ(ParseTableRecord(CStr("x#|1#|-0.5")).scoreDate, -43200);
}

}  // namespace
