// The game log's text form: what the game writes reads back to the same events, and the reader
// takes nothing the writer never gives.
#include <gtest/gtest.h>

#include "rules/GameLogCodec.h"

TEST(GameLogCodec, WritesAndReadsBackEveryKindOfEvent) {
    const std::vector<GameLogEvent> events = {
        {kLogLevelStart, 30}, {kLogSeed, 1234},     {kLogDeckTap, -1},   {5, -1},
        {17, -1},             {kLogQuickHand, 900}, {kLogCheckPoint, 0}, {kLogPause, 65},
        {kLogResume, 70},     {kLogLevelEnd, -6},
    };
    const std::string text = WriteGameLog(events);
    EXPECT_EQ(text, "A11E/A64D2/0/5/11/B1384/A20/A341/A446/A5FFFFFFFA/");
    const GameLogReading read = ReadGameLog(text);
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.events, events);
}

TEST(GameLogCodec, RefusesWhatTheGameNeverWrites) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "empty"},
        {"A11E", "cut short"},
        {"a11E/", "alphabet"},
        {"A1 1E/", "alphabet"},
        {"A101E/", "proper value"},        // a leading zero
        {"A1/", "proper value"},           // a valued code without its value
        {"A1123456789/", "proper value"},  // nine digits
        {"05/", "unknown event"},          // a pile with a leading zero
        {"//", "unknown event"},
        {"7F1/", "unknown event"},  // below 128, with digits after it
    };
    for (const auto& c : cases) {
        const GameLogReading read = ReadGameLog(c.text);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.text << ": " << read.problem;
    }
}
