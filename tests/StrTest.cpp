/*
 * Checks the string class by value: construction, slicing, searching, comparing, copying and
 * conversion to and from UTF-8. Expected texts are 16-bit literals, so a wrong conversion on
 * construction shows up as a failed comparison. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "base/Str.h"

namespace {

TEST(Str, EmptyStringsAreEqualAndHaveNoLength) {
    CStr byDefault;
    CStr fromNarrow("");
    EXPECT_EQ(byDefault.Length(), 0);
    EXPECT_EQ(fromNarrow.Length(), 0);
    EXPECT_TRUE(byDefault == fromNarrow);
    // Even a default string must hand out a terminated buffer, so callers need no null test.
    ASSERT_NE(byDefault.Chars(), nullptr);
    EXPECT_EQ(byDefault.Chars()[0], u'\0');
}

TEST(Str, Construction) {
    struct Case {
        const char* name;
        CStr made;
        const char16_t* expected;
    };
    // Narrow characters are widened one by one as signed values: 0xE9 is -23, which becomes 0xFFE9
    // in 16 bits.
    const Case cases[] = {
        {"narrow", CStr("Frothex"), u"Frothex"},
        {"wide", CStr(u"Hi-Score"), u"Hi-Score"},
        {"negative integer", CStr(std::int32_t{-5}), u"-5"},
        {"largest integer", CStr(std::int32_t{2147483647}), u"2147483647"},
        {"real one", CStr(1.0), u"1.000000"},
        {"real half", CStr(0.5), u"0.500000"},
        {"high byte sign-extends", CStr("\xE9"), u"\xFFE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.made == c.expected);
    }
}

TEST(Str, MidAndLeft) {
    const CStr abc("abcdef");
    struct Case {
        const char* name;
        CStr got;
        const char16_t* expected;
    };
    // A count of 0 means "to the end" for Mid but "nothing" for Left.
    const Case cases[] = {
        {"mid 0,0 copies all", abc.Mid(0, 0), u"abcdef"},
        {"mid at length, 0 is empty", abc.Mid(6, 0), u""},
        {"mid tail", abc.Mid(2, 0), u"cdef"},
        {"mid middle", abc.Mid(1, 3), u"bcd"},
        {"left 0 is empty", abc.Left(0), u""},
        {"left length copies", abc.Left(6), u"abcdef"},
        {"left 2", abc.Left(2), u"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.got == c.expected) << c.got.ToUtf8();
    }
}

TEST(Str, FindCountsFromTheBeginning) {
    const CStr text("a%b%c");
    EXPECT_EQ(text.Find(u'%', 0), 1);
    // Starting at 2 skips the sign at 1, and the result is still the index in the whole text, 3.
    EXPECT_EQ(text.Find(u'%', 2), 3);
    EXPECT_EQ(text.Find(u'a', 1), -1);
    EXPECT_EQ(text.Find(CStr("%c"), 2), 3);
    EXPECT_EQ(text.Find(CStr("a%"), 1), -1);
    // An empty pattern matches right where the search starts.
    EXPECT_EQ(text.Find(CStr(""), 2), 2);
    EXPECT_EQ(text.Find(CStr("zz"), 0), -1);
}

TEST(Str, EqualityIsExact) {
    EXPECT_FALSE(CStr("ab") == CStr("abc"));
    EXPECT_FALSE(CStr("abc") == CStr("ab"));
    EXPECT_FALSE(CStr("abc") == CStr("ABC"));
    EXPECT_TRUE(CStr("abc") == CStr(u"abc"));
    EXPECT_TRUE(CStr("abc") != CStr("abd"));
}

TEST(Str, ConcatenateAndCopiesAreDeep) {
    CStr a("Hall of ");
    CStr joined = a + CStr("Fame");
    EXPECT_TRUE(joined == u"Hall of Fame");
    CStr copy = joined;
    copy = u"changed";
    EXPECT_TRUE(joined == u"Hall of Fame");
    EXPECT_NE(copy.Chars(), joined.Chars());
}

TEST(Str, SelfAssignmentLeavesTheText) {
    CStr s("QuickHand");
    const CStr& alias = s;
    s = alias;
    EXPECT_TRUE(s == u"QuickHand");
    // The source is the string's own buffer, so it must not be freed before it is copied.
    s = s.Chars();
    EXPECT_TRUE(s == u"QuickHand");
}

TEST(Str, Utf8RoundTrip) {
    const CStr text(u"K\u00f6nig \u2660 \U0001F37A");
    EXPECT_EQ(text.ToUtf8(), "K\xC3\xB6nig \xE2\x99\xA0 \xF0\x9F\x8D\xBA");
    EXPECT_TRUE(CStr::FromUtf8(text.ToUtf8()) == text);
    // The byte 0xFF cannot occur in UTF-8 and becomes U+FFFD. The literal is split because "b"
    // would otherwise be read as another hex digit.
    EXPECT_TRUE(CStr::FromUtf8("a\xFF"
                               "b") == u"a\uFFFDb");
}

}  // namespace
