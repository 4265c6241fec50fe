#pragma once
// The byte rules between the game's texts and HTTP, and the lookup of a value in a reply. Kept
// apart from the link so that the fuzz target and the tests can feed them any bytes.

#include <cstddef>
#include <string>

#include "base/Str.h"

// One byte per character, its low 8 bits; no terminator.
std::string BodyBytes(const CStr& body);
// Appends reply bytes to text: each byte one character of the same value, a zero byte the
// digit 0, so the text has no terminator inside it.
void AppendReplyBytes(std::u16string& text, const char* bytes, std::size_t count);
// The value after key and one separator character (whatever it is), up to the terminator's
// first occurrence from the key's position; empty when the terminator comes before that.
// False when the text is empty, or the key or a terminator after it is missing.
bool FindReplyValue(const CStr& reply, const CStr& key, const CStr& terminator, CStr& value);
