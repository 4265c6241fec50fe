#pragma once
// The drawing layer's built-in font: 5 by 7 pixel glyphs of our own for characters 32 to 126,
// each row a byte whose bit 4 is the leftmost pixel. Text in it advances 6 pixels a character.

#include <cstdint>

constexpr int kBuiltinWidth = 5;
constexpr int kBuiltinHeight = 7;
constexpr int kBuiltinAdvance = 6;

// The seven rows of a character's glyph; "?" for a character the font lacks.
const std::uint8_t* BuiltinGlyphRows(char16_t c);
