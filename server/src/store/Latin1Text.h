#pragma once
// The game reads and writes one byte a character, ISO 8859-1; the server keeps UTF-8. These
// convert between the two and give the key under which two aliases count as the same: equal
// after composing a letter and its accent into one character and folding the letter case.

#include <string>

// UTF-8 to the game's bytes; a character beyond U+00FF becomes "?".
std::string Utf8ToLatin1(const std::string& utf8);
// The game's bytes to UTF-8; every byte is a character.
std::string Latin1ToUtf8(const std::string& bytes);
// The text as the game draws it, in UTF-8: a character its fonts lack becomes "?", so that a
// name the store held before the rules reads the same on the web as in the game.
std::string AsTheGameShows(const std::string& utf8);

// The code points of UTF-8; a byte that starts no valid sequence is U+FFFD.
std::u32string CodePoints32(const std::string& utf8);
std::string ToUtf8(const std::u32string& text);

// A letter followed by a combining grave, acute, circumflex, tilde, diaeresis, ring or cedilla
// becomes the one Latin-1 letter it stands for, as Unicode's composed form writes it. Text that
// is not UTF-8 stays as it is.
std::string ComposeLatin1(const std::string& utf8);
// The composed text with its case folded (ß as "ss"): aliases with the same key look the same.
std::string AliasKey(const std::string& utf8);

// "U+2013" and, for a visible character, the character itself in quotes.
std::string DescribeCharacter(char32_t c);
