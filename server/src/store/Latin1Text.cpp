/*
 * Converts text between UTF-8, the game's single bytes and code points, and builds the key by
 * which aliases are compared. CodePoints32 does the decoding for the others and turns bad bytes
 * into U+FFFD instead of failing; ToUtf8 writes code points back. AliasKey first runs
 * ComposeLatin1, which looks up letter and accent pairs in a fixed table, then folds each
 * character. No call leaves state behind for the next.
 */
#include "store/Latin1Text.h"

#include <cstdio>

#include "store/TextRules.h"

namespace {

// The accented letters of Latin-1 by their base letter and combining mark.
struct Composition {
    char base;
    char32_t mark;
    char32_t letter;
};

constexpr char32_t kReplacement = 0xFFFD;

constexpr char32_t kGrave = 0x300, kAcute = 0x301, kCircumflex = 0x302, kTilde = 0x303,
                   kDiaeresis = 0x308, kRing = 0x30A, kCedilla = 0x327;

// ÿ has no capital here because U+0178 lies beyond Latin-1; Ø and Æ are absent because Unicode
// gives them no decomposition.
const Composition kCompositions[] = {
    {'A', kGrave, 0xC0},      {'A', kAcute, 0xC1},      {'A', kCircumflex, 0xC2},
    {'A', kTilde, 0xC3},      {'A', kDiaeresis, 0xC4},  {'A', kRing, 0xC5},
    {'C', kCedilla, 0xC7},    {'E', kGrave, 0xC8},      {'E', kAcute, 0xC9},
    {'E', kCircumflex, 0xCA}, {'E', kDiaeresis, 0xCB},  {'I', kGrave, 0xCC},
    {'I', kAcute, 0xCD},      {'I', kCircumflex, 0xCE}, {'I', kDiaeresis, 0xCF},
    {'N', kTilde, 0xD1},      {'O', kGrave, 0xD2},      {'O', kAcute, 0xD3},
    {'O', kCircumflex, 0xD4}, {'O', kTilde, 0xD5},      {'O', kDiaeresis, 0xD6},
    {'U', kGrave, 0xD9},      {'U', kAcute, 0xDA},      {'U', kCircumflex, 0xDB},
    {'U', kDiaeresis, 0xDC},  {'Y', kAcute, 0xDD},      {'a', kGrave, 0xE0},
    {'a', kAcute, 0xE1},      {'a', kCircumflex, 0xE2}, {'a', kTilde, 0xE3},
    {'a', kDiaeresis, 0xE4},  {'a', kRing, 0xE5},       {'c', kCedilla, 0xE7},
    {'e', kGrave, 0xE8},      {'e', kAcute, 0xE9},      {'e', kCircumflex, 0xEA},
    {'e', kDiaeresis, 0xEB},  {'i', kGrave, 0xEC},      {'i', kAcute, 0xED},
    {'i', kCircumflex, 0xEE}, {'i', kDiaeresis, 0xEF},  {'n', kTilde, 0xF1},
    {'o', kGrave, 0xF2},      {'o', kAcute, 0xF3},      {'o', kCircumflex, 0xF4},
    {'o', kTilde, 0xF5},      {'o', kDiaeresis, 0xF6},  {'u', kGrave, 0xF9},
    {'u', kAcute, 0xFA},      {'u', kCircumflex, 0xFB}, {'u', kDiaeresis, 0xFC},
    {'y', kAcute, 0xFD},      {'y', kDiaeresis, 0xFF},
};

char32_t Composed(char32_t base, char32_t mark) {
    for (const Composition& c : kCompositions)
        if (static_cast<char32_t>(c.base) == base && c.mark == mark) return c.letter;
    return 0;
}

// Latin-1's small letters to their capitals' case: ASCII, and U+00E0 to U+00FE without ÷.
char32_t FoldCase(char32_t c) {
    // Capitals lie 32 below their small letters: É 0xC9 becomes é 0xE9. 0xD7 is the multiplication
    // sign, and ß at 0xDF is left to AliasKey.
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

}  // namespace

std::string Utf8ToLatin1(const std::string& utf8) {
    std::string bytes;
    // Nothing is composed here: "e" followed by U+0301 comes out as "e?", so accents must be
    // composed beforehand to survive.
    for (char32_t c : CodePoints32(utf8))
        bytes += c <= 0xFF ? static_cast<char>(c) : '?';
    return bytes;
}

std::string Latin1ToUtf8(const std::string& bytes) {
    std::u32string text;
    // Read as unsigned, since a signed char would turn 0xE9 into a huge code point.
    for (unsigned char c : bytes)
        text += static_cast<char32_t>(c);
    return ToUtf8(text);
}

std::string AsTheGameShows(const std::string& utf8) {
    std::u32string shown;
    for (char32_t c : CodePoints32(utf8))
        shown += (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) ? c : U'?';
    return ToUtf8(shown);
}

std::u32string CodePoints32(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // Near the end substr comes back shorter, so a cut-off sequence is refused and the reads
        // below stay inside the text. Only one byte is skipped: E2 41 gives U+FFFD, then "A".
        if (more > 0 && !IsUtf8(utf8.substr(i, static_cast<std::size_t>(more) + 1))) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits, 0x1F for one following byte. For C3 A9 that is
        // 3, then 3 << 6 | 0x29 gives 0xE9.
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

std::string ToUtf8(const std::u32string& text) {
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    std::string out;
    for (char32_t c : text) {
        const int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        // The lead takes the top bits and the loop six at a time: U+20AC becomes E2 82 AC.
        out += static_cast<char>(kLead[more] | (c >> (6 * more)));
        for (int k = more - 1; k >= 0; --k)
            out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    return out;
}

std::string ComposeLatin1(const std::string& utf8) {
    if (!IsUtf8(utf8)) return utf8;  // for the rules to refuse as it is
    std::u32string out;
    for (char32_t c : CodePoints32(utf8)) {
        // Only the character just before is tried, and table bases are plain ASCII, so a second
        // accent on é stays separate.
        const char32_t letter = out.empty() ? 0 : Composed(out.back(), c);
        if (letter)
            out.back() = letter;
        else
            out += c;
    }
    return ToUtf8(out);
}

std::string AliasKey(const std::string& utf8) {
    std::u32string key;
    for (char32_t c : CodePoints32(ComposeLatin1(utf8))) {
        // One character becomes two, so "Straße" and "STRASSE" share the key "strasse".
        if (c == 0xDF)
            key += U"ss";
        else
            key += FoldCase(c);
    }
    return ToUtf8(key);
}

std::string DescribeCharacter(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // Spaces, controls and the invisible characters are named by their number alone.
    const bool invisible = c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD ||
                           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
                           (c >= 0x205F && c <= 0x206F) || c == 0xFEFF || c > 0x10FFFF;
    return invisible ? code : std::string(code) + " '" + ToUtf8(std::u32string(1, c)) + "'";
}
