// Which texts may become aliases and titles: they go into replies the game cuts and searches,
// and the game draws them in ISO 8859-1.
#include <gtest/gtest.h>

#include "store/Latin1Text.h"
#include "store/TextRules.h"

// AliasProblem returns an empty string for an alias it takes and the reason for one it refuses, so
// a case needs only a yes or no here. The wording is checked in ProblemsNameTheCharacter.
TEST(ServerText, AliasesThatCannotForgeAReply) {
    struct Case {
        const char* name;
        std::string alias;
        bool accepted;
    };
    // Some literals are split after an escape because \x takes every hex digit that follows:
    // "\x9Fe" would be one number too large for a char, not the byte 9F and an "e". The reply keys
    // are refused inside a longer word too, but only in capitals: "xSTATEx" fails and "state
    // alias" passes.
    const Case cases[] = {
        {"plain", "Bob", true},
        {"spaces and quotes", "O'Brien \"the 2nd\"", true},
        {"two-byte UTF-8", "J\xC3\xB6rg", true},
        {"accented Latin", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", true},
        {"sharp s",
         "Stra\xC3\x9F"
         "e",
         true},
        {"ae, o slash, a ring", "\xC3\xA6\xC3\xB8\xC3\xA5", true},
        {"the three signs once drawn wide", "DJ~Mike|`", true},
        {"y diaeresis, the last of Latin-1", "\xC3\xBF", true},
        {"an emoji", "\xF0\x9F\x8D\xBA Beer", false},
        {"CJK", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x8D", false},
        {"a letter past Latin-1", "\xC5\x81ukasz", false},
        {"only spaces", "   ", false},
        {"a leading space", " Ann", false},
        {"a trailing space", "Ann ", false},
        {"a zero-width space", "A\xE2\x80\x8Bnn", false},
        {"a right-to-left override", "\xE2\x80\xAEnnA", false},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "Ann",
         false},
        {"a no-break space", "Ann\xC2\xA0Lee", false},
        {"a soft hyphen", "An\xC2\xADn", false},
        {"a C1 control", "Ann\xC2\x85", false},
        {"a separate accent", "Zoe\xCC\x88", false},
        {"a noncharacter", "Ann\xEF\xBF\xBF", false},
        {"a private character", "Ann\xEE\x80\x80", false},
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
        // If a bad alias gets through, the printed problem is empty, and the case name in the
        // trace tells which one it was.
        EXPECT_EQ(AliasProblem(c.alias).empty(), c.accepted) << AliasProblem(c.alias);
    }
}

TEST(ServerText, ProblemsNameTheCharacter) {
    // The bytes E2 80 8B carry the bits 0010, 000000 and 001011, which together make U+200B.
    EXPECT_EQ(AliasProblem("A\xE2\x80\x8Bnn"),
              "holds U+200B, an invisible format character (zero width or direction)");
    EXPECT_EQ(TitleProblem("Cup \xE2\x80\x93 Final"),
              "holds U+2013 '\xE2\x80\x93', which the game cannot draw (it draws ISO 8859-1); "
              "write '-'");
    // The same tilde passes in an alias ("DJ~Mike|`"): an alias must be drawable, an account name
    // must also be typeable.
    EXPECT_EQ(AccountNameProblem("pa~ss"),
              "holds U+007E '~', which the game cannot type (its keys and the Latin-1 letters)");
    EXPECT_EQ(AliasProblem("Ann "), "ends with a space");
}

TEST(ServerText, TitlesTakeWhatTheGameDraws) {
    EXPECT_EQ(TitleProblem("Cup | Final ~ `round` \xC2\xA1Ol\xC3\xA9! \xC2\xBD"), "");
    EXPECT_EQ(TitleProblem("Cup\xC2\xA0"
                           "Final"),
              "")
        << "a no-break space draws as a space";
    EXPECT_NE(TitleProblem("\xE2\x80\x9C"
                           "Cup\xE2\x80\x9D"),
              "");
    EXPECT_NE(TitleProblem("Cup \xF0\x9F\x8F\x86"), "");
}

// Names and passwords are typed in the game: its keys, and the Latin-1 letters of a keyboard.
TEST(ServerText, NamesAndPasswordsTakeWhatTheGameTypes) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // '#', '%' and '<' pass here though an alias may not hold them; '~', '|' and '`' are the other
    // way round. Being in Latin-1 is not enough either: U+00D7 sits among the accented letters but
    // is a sign, and U+00A1 is punctuation.
    const Case cases[] = {
        {"ann", true},
        {"zo\xC3\xAB", true},
        {"J\xC3\xBCrgen S\xC3\xB8ren", true},
        {"\xC3\x9F\xC3\xA6\xC3\xB8\xC3\xA5", true},
        {"!@#$%^&*()_+{}:\"<>?-=[];',./\\", true},
        {"pa~ss|1", false},
        {"a`b", false},
        {"x\xC3\x97y", false},  // the multiplication sign is no letter
        {"\xC2\xA1hola", false},
        {"\xE6\x9D\x8E", false},
        {"a\tb", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AccountNameProblem(c.text).empty(), c.accepted) << AccountNameProblem(c.text);
        EXPECT_EQ(PasswordProblem(c.text).empty(), c.accepted) << PasswordProblem(c.text);
    }
}

TEST(ServerText, AliasesThatDifferInCaseOrNormalFormShareAKey) {
    const std::string zoe = "Zo\xC3\xAB";
    // The mark U+0308 follows its letter, and the pair becomes the single letter U+00EB, bytes C3
    // AB.
    EXPECT_EQ(ComposeLatin1("Zoe\xCC\x88"), zoe);
    EXPECT_EQ(ComposeLatin1("\xCC\x88Zoe"), "\xCC\x88Zoe") << "a mark with no letter before it";
    EXPECT_EQ(ComposeLatin1("A\xCC\x8A"
                            "c\xCC\xA7"),
              "\xC3\x85\xC3\xA7");
    EXPECT_EQ(ComposeLatin1("q\xCC\x88"), "q\xCC\x88") << "no Latin-1 letter stands for it";
    struct Same {
        const char* a;
        const char* b;
        bool same;
    };
    // A key may not be made letter by letter alone: one sharp s must match the two letters "SS".
    // Accents still count, so an alias with e diaeresis and a plain "Zoe" stay apart.
    const Same cases[] = {
        {"Zo\xC3\xAB", "ZOE\xCC\x88", true},
        {"Zo\xC3\xAB", "zo\xC3\x8B", true},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", true},
        {"\xC3\x86r\xC3\xB8", "\xC3\xA6R\xC3\x98", true},
        {"Zo\xC3\xAB", "Zoe", false},
        {"\xC3\xBF", "y", false},
        {"Ann", "Anne", false},
    };
    for (const Same& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(AliasKey(c.a) == AliasKey(c.b), c.same);
    }
}

TEST(ServerText, TheGamePortsBytesAreLatin1) {
    EXPECT_EQ(Latin1ToUtf8("Zo\xEB \xC5"), "Zo\xC3\xAB \xC3\x85");
    EXPECT_EQ(Utf8ToLatin1("Zo\xC3\xAB \xC3\x85"), "Zo\xEB \xC5");
    // One question mark stands for a whole character, not for each byte: the dash has three bytes
    // and the emoji four.
    EXPECT_EQ(Utf8ToLatin1("a\xE2\x80\x93"
                           "b\xF0\x9F\x8D\xBA"),
              "a?b?")
        << "what the game cannot read becomes a question mark";
    EXPECT_EQ(Utf8ToLatin1("Ann\xC3"), "Ann?") << "a broken sequence too";
    // The result is UTF-8 again: the e diaeresis keeps its two bytes, while the zero-width space
    // and the byte FF, which UTF-8 never uses, each turn into a question mark.
    EXPECT_EQ(AsTheGameShows("\xE2\x80\x8B"
                             "A\xC3\xAB\xFF"),
              "?A\xC3\xAB?");
    std::string every;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256. The zero
    // byte is left out.
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(every)), every);
}

TEST(ServerText, IsoTimesRoundTripAndRefuseOtherForms) {
    EXPECT_EQ(ParseIsoTime("1970-01-01T00:00:00Z"), 0);
    // 20,808 days after 1970-01-01 make 1,797,811,200 seconds, and 14:05:09 adds 50,709.
    EXPECT_EQ(ParseIsoTime("2026-12-21T14:05:09Z"), 1797861909);
    EXPECT_EQ(FormatIsoTime(1797861909), "2026-12-21T14:05:09Z");
    // In turn: a space for the T, no Z, month 13, 29 February in a common year, hour 24, a sign
    // that a lenient number parser would take, and a trailing space.
    for (const char* bad : {"2026-12-21 14:05:09Z", "2026-12-21T14:05:09", "2026-13-01T00:00:00Z",
                            "2026-02-29T00:00:00Z", "2026-12-21T24:00:00Z", "+026-12-21T14:05:09Z",
                            "2026-12-21T14:05:09Z "})
        EXPECT_FALSE(ParseIsoTime(bad)) << bad;
}
