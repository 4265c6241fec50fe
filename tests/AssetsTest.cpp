// The embedded resources against the inventory: every id, size, cell layout and format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Str.h"
#include "engine/TextSprite.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/resources/ResourceModule.h"

namespace {

// Checks the embedded resources by looking each one up by type and id, then either decoding it
// with the program's own classes or reading header fields straight from its bytes. Pictures, fonts
// and the icon go through the surface and font loaders, while sounds and the tune are parsed by
// offset with no player involved. The last test builds the widest plausible texts with TextRoom
// and holds their measured widths against the columns the screens leave for them. The lookups all
// go through this accessor, and the tests share nothing they change, so their order does not
// matter.
const CResourceModule& Program() {
    return CResourceModule::Program();
}

struct PictureCase {
    int id, width, height;
    int cellWidth, cellHeight;  // 0: one picture, no cells
};

// Where cells are given, the sheet must divide evenly into them: 1001 is 481 by 648 with cells of
// 37 by 54, so 13 columns by 12 rows. A new picture needs its row here or its size goes unchecked.
const PictureCase kPictures[] = {
    {2, 1277, 17, 0, 0},    {3, 2350, 31, 0, 0},      {4, 1190, 13, 0, 0},
    {6, 22, 11, 11, 11},    {7, 15, 15, 0, 0},        {8, 22, 11, 11, 11},
    {201, 320, 240, 0, 0},  {202, 858, 84, 143, 84},  {204, 76, 90, 0, 0},
    {301, 320, 240, 0, 0},  {302, 320, 240, 0, 0},    {303, 342, 28, 114, 28},
    {610, 320, 240, 0, 0},  {651, 36, 22, 18, 22},    {652, 32, 20, 16, 20},
    {660, 260, 50, 20, 25}, {661, 187, 53, 0, 0},     {662, 581, 122, 83, 61},
    {663, 13, 20, 0, 0},    {701, 320, 164, 0, 0},    {801, 7, 10, 0, 0},
    {802, 48, 4, 0, 0},     {1001, 481, 648, 37, 54}, {1002, 306, 138, 51, 69},
};

TEST(Assets, EveryPictureHasItsSizeAndCells) {
    for (const auto& c : kPictures) {
        SCOPED_TRACE(c.id);
        const auto bytes = Program().Find("GIF", c.id);
        // A failed lookup ends the test here, before the signature check reads the bytes.
        ASSERT_TRUE(bytes);
        // Four characters are enough to accept both GIF87a and GIF89a.
        ASSERT_EQ(std::memcmp(bytes.data, "GIF8", 4), 0);
        CGapiSurface s;
        ASSERT_EQ(s.CreateSurface(bytes.data, bytes.size), S_OK);
        EXPECT_EQ(s.GetWidth(), c.width);
        EXPECT_EQ(s.GetHeight(), c.height);
        // Zero marks a picture without cells, and the remainders below would divide by it.
        if (c.cellWidth) {
            EXPECT_EQ(c.width % c.cellWidth, 0);
            EXPECT_EQ(c.height % c.cellHeight, 0);
        }
    }
}

TEST(Assets, FontsCarryEveryLatin1Glyph) {
    for (int id : {2, 3, 4}) {
        SCOPED_TRACE(id);
        const auto bytes = Program().Find("GIF", id);
        CGapiBitmapFont font;
        ASSERT_EQ(font.CreateSurface(bytes.data, bytes.size), S_OK);
        EXPECT_EQ(font.CreateFont(0, nullptr), S_OK);
        Rect bang, last;
        ASSERT_TRUE(font.GlyphRect(u'!', bang));
        ASSERT_TRUE(font.GlyphRect(u'\u00ff', last));
        // The first glyph at column 0 and the last one ending at the sheet's width pin both ends
        // of the strip, so a glyph lost or added on the way would shift the right edge.
        EXPECT_EQ(bang.left, 0);
        EXPECT_EQ(last.right, font.GetWidth());
        // With the spacing every text uses, the ink of two letters stays apart: the light
        // glyphs share a column of dark outline, never of ink.
        CGapiSurface line;
        line.CreateSurface(1, 200, font.GetHeight());
        int w = 0;
        line.DrawTextW(0, 0, u"H", &font, kTextDraw, &w);
        // Starting one column before the first letter's width ends reproduces a spacing of -1, so
        // the two cells overlap in column w - 1.
        line.DrawTextW(w - 1, 0, u"H", &font, kTextDraw, nullptr);
        auto inked = [&](int x) {
            for (int y = 0; y < font.GetHeight(); ++y) {
                const COLORREF c = line.GetPixel(x, y);
                // The channel sum must exceed 384, an average above 128, so the dark outline does
                // not count as ink.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 128) return true;
            }
            return false;
        };
        // -1 stands for no ink found. The first letter is searched up to the shared column, the
        // second from that column on.
        int lastOfFirst = -1, firstOfSecond = -1;
        for (int x = 0; x < w - 1; ++x)
            if (inked(x)) lastOfFirst = x;
        for (int x = w - 1; x < 200 && firstOfSecond < 0; ++x)
            if (inked(x)) firstOfSecond = x;
        ASSERT_GE(lastOfFirst, 0);
        // At least one column without ink must lie between: last ink at 8 and next at 10 passes, 8
        // and 9 fails. A second letter without ink leaves -1 and fails too.
        const bool gap = firstOfSecond > lastOfFirst + 1;
        EXPECT_TRUE(gap) << "letters run together at spacing -1";
    }
}

TEST(Assets, TheCardSheetKeysItsCorners) {
    const auto bytes = Program().Find("GIF", 1001);
    CGapiSurface sheet;
    ASSERT_EQ(sheet.CreateSurface(bytes.data, bytes.size), S_OK);
    const COLORREF key = sheet.GetPixel(0, 0);
    // The cell below the first face, from y = 54 on, holds its mask, which is why this test reads
    // black, grey and white there instead of card colours.
    EXPECT_EQ(sheet.GetPixel(0, 54), RGB(0, 0, 0)) << "outside the corner the mask is clear";
    EXPECT_EQ(sheet.GetPixel(1, 55), RGB(128, 128, 128)) << "the rounded edge is half covered";
    EXPECT_EQ(GetRValue(sheet.GetPixel(18, 54 + 27)), 255u) << "inside, the mask is opaque";
    // Faces lie 108 rows apart because each is followed by a 54-row mask cell. Two pixels are left
    // out on every side of the 37 by 54 cell, since the corners may hold the key colour.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 13; ++column)
            for (int y = 2; y < 52; ++y)
                for (int x = 2; x < 35; ++x)
                    ASSERT_NE(sheet.GetPixel(37 * column + x, 108 * row + y), key)
                        << "a card face uses the key colour";
}

// The intro's logo draws its letters whole: nothing runs into its bottom row, where the tail
// of a "g" cut by the edge would leave "games" reading "qames".
TEST(Assets, TheLogoKeepsItsLettersInsideThePicture) {
    const auto bytes = Program().Find("GIF", 204);
    CGapiSurface logo;
    ASSERT_EQ(logo.CreateSurface(bytes.data, bytes.size), S_OK);
    // The top left pixel serves as the background, so the logo must not reach that corner either.
    const COLORREF background = logo.GetPixel(0, 0);
    for (int x = 0; x < logo.GetWidth(); ++x)
        EXPECT_EQ(logo.GetPixel(x, logo.GetHeight() - 1), background) << "column " << x;
}

// Reads n bytes with the lowest first, starting from the highest: 40 1f (hex) gives 0x1f, then
// 0x1f40, which is 8000. n may be at most 4, the size of the result.
std::uint32_t Le(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

TEST(Assets, EverySoundHasItsFormat) {
    struct Case {
        int id, rate, bits;
    };
    // Id 106 is absent because it is the tune, stored under another type and tested below.
    const Case cases[] = {{101, 8000, 16}, {102, 8000, 8},  {103, 8000, 8},  {104, 8000, 8},
                          {105, 11025, 8}, {107, 11025, 8}, {108, 11025, 8}, {109, 11025, 8},
                          {110, 8000, 8},  {111, 44100, 8}, {112, 11025, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto b = Program().Find("WAVE", c.id);
        ASSERT_TRUE(b);
        // The header reads below and in the duration lambda reach up to byte 43.
        ASSERT_GE(b.size, 44u);
        EXPECT_EQ(std::memcmp(b.data, "RIFF", 4), 0);
        // Finding "fmt " directly after "WAVE" is what makes the fixed offsets 20 to 34 valid.
        EXPECT_EQ(std::memcmp(b.data + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le(b.data + 20, 2), 1u) << "PCM";
        EXPECT_EQ(Le(b.data + 22, 2), 1u) << "one channel";
        EXPECT_EQ(Le(b.data + 24, 4), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(Le(b.data + 34, 2), static_cast<std::uint32_t>(c.bits));
    }
    const auto wave = [](int id) {
        const auto b = Program().Find("WAVE", id);
        // Data size over bytes per second, divided as double so fractions survive. At 8000 bytes a
        // second, the 2.4 s limit is 19200 bytes.
        return static_cast<double>(Le(b.data + 40, 4)) / Le(b.data + 28, 4);  // seconds
    };
    EXPECT_LT(wave(104), 2.4);
    EXPECT_LT(wave(107), 1.5);
    EXPECT_LT(wave(108), 2.5);
}

TEST(Assets, TheTuneIsAFourChannelModuleOfAMinuteOrMore) {
    const auto m = Program().Find("PTMOD", 106);
    ASSERT_TRUE(m);
    ASSERT_GT(m.size, 1084u);
    // The tag follows a 20-byte title, 31 sample headers of 30 bytes, the length and restart bytes
    // at 950 and 951, and 128 order entries: 952 + 128 = 1080.
    EXPECT_EQ(std::memcmp(m.data + 1080, "M.K.", 4), 0);
    const int length = m.data[950], restart = m.data[951];
    EXPECT_LT(restart, length);
    EXPECT_GT(restart, 0) << "the song goes on past its intro";
    int patterns = 0;
    // Patterns are numbered from 0, so the highest number in the order table plus one is how many
    // are stored. All 128 entries count, even those past the song's length.
    for (int i = 0; i < 128; ++i)
        patterns = std::max(patterns, m.data[952 + i] + 1);
    std::size_t samples = 0;
    // Sample lengths are big-endian, unlike the WAVE fields, and count 16-bit words: bytes 01 00
    // mean 256 words, 512 bytes.
    for (int s = 0; s < 31; ++s)
        samples += 2u * ((m.data[20 + 30 * s + 22] << 8) | m.data[20 + 30 * s + 23]);
    // A pattern takes 64 rows of 4 channels at 4 bytes, 1024 in all. An exact match of the total
    // rules out a truncated file or trailing bytes.
    EXPECT_EQ(m.size, 1084u + 1024u * static_cast<unsigned>(patterns) + samples)
        << "four channels a row";
    // 64 rows of six ticks at 125 beats a minute (50 ticks a second) make 7.68 s a pattern.
    EXPECT_GE(length * 7.68, 60.0);
}

TEST(Assets, TheIconAndTheStrings) {
    const auto icon = Program().Find("ICON", 1);
    ASSERT_TRUE(icon);
    CGapiSurface s;
    EXPECT_EQ(s.CreateSurface(icon.data, icon.size), S_OK);
    // The chooser tests import their stored settings under this same key path.
    EXPECT_EQ(Program().String(10), "Software\\qorvel\\Frothex");
    EXPECT_EQ(Program().String(13), "localhost");
}

// The widest texts the screens show, measured with the real fonts against the room their
// layout leaves them.
// The letters of a UTF-8 text, each as a text of its own.
std::vector<std::string> Letters(const std::string& utf8) {
    std::vector<std::string> out;
    for (unsigned char c : utf8) {
        // Bytes of the form 10xxxxxx continue the letter before them, so c3 80 stays one entry.
        // The text must therefore begin with a lead byte.
        if ((c & 0xc0) == 0x80)
            out.back() += static_cast<char>(c);
        else
            out.emplace_back(1, static_cast<char>(c));
    }
    return out;
}

// Measures texts with the real fonts. Only fonts 2 and 4 are loaded, so callers must pass one of
// these ids.
class TextRoom {
public:
    TextRoom() {
        for (int id : {2, 4}) {
            const auto bytes = Program().Find("GIF", id);
            fonts_[id].CreateSurface(bytes.data, bytes.size);
            fonts_[id].CreateFont(0, nullptr);
        }
    }
    // The extent of a UTF-8 text drawn with the spacing, from its first column to its last.
    int Width(const std::string& text, int font, int spacing) {
        const CStr wide = CStr::FromUtf8(text);
        // Spacing falls between letters, one fewer than their number, counted after conversion so
        // that a two-byte letter counts once. Five letters at -1 lose 4 columns.
        return CTextSprite::MeasureText(wide, &fonts_[font]) + spacing * (wide.Length() - 1);
    }
    std::string Widest(const std::vector<std::string>& texts, int font, int spacing) {
        std::string widest;
        for (const std::string& t : texts)
            if (widest.empty() || Width(t, font, spacing) > Width(widest, font, spacing))
                widest = t;
        return widest;
    }
    std::vector<std::string> Numbers(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(std::to_string(i));
        return out;
    }
    // A date as the screens write it, with the widest month, day, year, hour and minute.
    std::string WidestDate(bool withTime) {
        // Each part is maximised by itself, so the result may be no real date, only an upper bound
        // for the real ones.
        std::string date = Widest(Numbers(1, 12), 2, -1) + "/" + Widest(Numbers(1, 31), 2, -1) +
                           "/" + Widest(Numbers(1970, 2037), 2, -1);
        if (withTime)
            date += " " + Widest(Numbers(0, 23), 2, -1) + ":" + Widest(Numbers(0, 59), 2, -1);
        return date;
    }
    // Seven digits, each the widest.
    std::string WidestScore(int digits) {
        // Repeats the widest digit: if that were 8, six digits would give "888888".
        return std::string(static_cast<std::size_t>(digits), Widest(Numbers(0, 9), 2, -1)[0]);
    }

private:
    // Indexed by resource id, hence five slots for ids up to 4.
    CGapiBitmapFont fonts_[5];
};

TEST(Assets, TheWidestTextsFitTheirRoom) {
    TextRoom room;
    const std::string score7 = room.WidestScore(7), score6 = room.WidestScore(6);
    // A long name as players type them: capitals and small letters of the widest kind, the
    // Latin-1 letters among them.
    const std::string capitals =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00c0\u00c1\u00c2\u00c3\u00c4"
        "\u00c5\u00c6\u00c7\u00d0\u00d1\u00d6\u00d8\u00dc\u00de";
    const std::string smalls =
        "abcdefghijklmnopqrstuvwxyz\u00df\u00e4\u00e5\u00e6\u00e7"
        "\u00f0\u00f1\u00f6\u00f8\u00fc\u00fe\u00ff";
    auto longName = [&](int font) {
        // Spacing has no effect on single letters, so -1 serves for either font here. The name
        // becomes two words of one capital and six small letters, 15 characters with the space.
        std::string word = room.Widest(Letters(capitals), font, -1);
        const std::string small = room.Widest(Letters(smalls), font, -1);
        for (int i = 0; i < 6; ++i)
            word += small;
        return word + " " + word;
    };
    struct Case {
        const char* where;
        std::string text;
        int font, spacing;
        int left, limit;  // the first column it may use, and the first it may not
    };
    // The score is right-aligned to column 220, so its left edge moves with its width and in turn
    // limits the name and label beside it.
    const int score7Left = 220 - room.Width(score7, 2, -1);
    const int x0 = 92;  // the keyboard's origin on the name entry
    // For a key such as Caps, the box starts at x0 - 6 = 86 and is 29 wide, so its last column is
    // 114. That column is the limit, and text starting at 89 has 25 columns.
    const Case cases[] = {
        {"hall of fame: the date, inside the row", room.WidestDate(true), 2, -1, 225, 314},
        {"hall of fame: a seven-digit score, right of the place", score7, 2, -1, score7Left, 225},
        {"hall of fame: a long name, left of the score", longName(2), 2, -1, 32, score7Left - 2},
        {"hall of fame: the result row's label, left of the score", "Your  Score  :", 2, -1, 32,
         score7Left - 2},
        {"name entry: the information line inside the panel",
         "You  are  6.  Score  =  " + score6 + ".  Time :  " + room.WidestDate(false), 2, -1, 30,
         299},
        {"name entry: the label before the field", "Player :  ", 2, -1, 30, 85},
        {"login: the user name label before its field", "User name :", 2, -1, 7, 90},
        {"login: the password label before its field", "User password :", 2, -1, 7, 90},
        {"name entry: a long name inside its field", longName(4), 4, 0, 85 + 2, 85 + 159 - 1},
        {"keyboard: Caps inside its key", "Caps", 4, 0, x0 - 3, x0 - 6 + 29 - 1},
        {"keyboard: Shift inside its key", "Shift", 4, 0, x0 - 3, x0 - 6 + 39 - 1},
        {"keyboard: Space inside its key", "Space", 4, 0, x0 - 3, x0 - 6 + 49 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const int width = room.Width(c.text, c.font, c.spacing);
        // The limit is the first forbidden column, so a text ending exactly there still fits.
        EXPECT_LE(c.left + width, c.limit)
            << "'" << c.text << "' is " << width << " wide, its room " << c.limit - c.left;
    }
    // A key's one character inside its 13 by 13 box, and BS inside its 19 wide one.
    const std::string keys =
        "\\1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./"
        "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?";
    // Both limits leave one column free on each side: 13 - 2 = 11 here and 19 - 2 = 17 for BS.
    for (char ch : keys)
        EXPECT_LE(room.Width(std::string(1, ch), 4, 0), 11) << ch;
    EXPECT_LE(room.Width("BS", 4, 0), 17);
}

}  // namespace
