// Which texts may become aliases and titles: they go into replies the game cuts and searches.
#include <gtest/gtest.h>

#include "store/TextRules.h"

// Checks two rules of the text module through tables of inputs: which aliases AliasProblem lets
// through, and which time strings ParseIsoTime reads. An empty answer from AliasProblem means the
// alias is accepted, otherwise it holds the reason.
TEST(ServerText, AliasesThatCannotForgeAReply) {
    struct Case {
        const char* name;
        std::string alias;
        bool accepted;
    };
    // Length is tried on both sides of the limit, 32 and 33. The last rows are malformed UTF-8: C0
    // AF spells "/" in two bytes, ED A0 80 is U+D800 and F4 90 80 80 is U+110000.
    const Case cases[] = {
        {"plain", "Bob", true},
        {"spaces and quotes", "O'Brien \"the 2nd\"", true},
        {"two-byte UTF-8", "J\xC3\xB6rg", true},
        {"four-byte UTF-8", "\xF0\x9F\x8D\xBA Beer", true},
        {"lower-case keys are no keys", "state alias", true},
        {"32 characters", std::string(32, 'x'), true},
        {"33 characters", std::string(33, 'x'), false},
        {"empty", "", false},
        {"field separator", "a#b", false},
        {"record end", "a<b", false},
        {"value end", "a%b", false},
        {"line feed", "a\nb", false},
        {"carriage return", "a\rb", false},
        {"tab", "a\tb", false},
        {"the state key", "xSTATEx", false},
        {"the alias key", "ALIAS", false},
        {"lone continuation byte", "a\x80", false},
        {"truncated sequence", "a\xC3", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AliasProblem(c.alias).empty(), c.accepted) << AliasProblem(c.alias);
    }
}

TEST(ServerText, IsoTimesRoundTripAndRefuseOtherForms) {
    EXPECT_EQ(ParseIsoTime("1970-01-01T00:00:00Z"), 0);
    // 20808 days of 86400 s plus 50709 s for 14:05:09 make 1797861909.
    EXPECT_EQ(ParseIsoTime("2026-12-21T14:05:09Z"), 1797861909);
    EXPECT_EQ(FormatIsoTime(1797861909), "2026-12-21T14:05:09Z");
    // 2026 is no leap year, so 29 February is refused.
    for (const char* bad : {"2026-12-21 14:05:09Z", "2026-12-21T14:05:09", "2026-13-01T00:00:00Z",
                            "2026-02-29T00:00:00Z", "2026-12-21T24:00:00Z", "+026-12-21T14:05:09Z",
                            "2026-12-21T14:05:09Z "})
        EXPECT_FALSE(ParseIsoTime(bad)) << bad;
}
