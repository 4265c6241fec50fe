/*
 * Converts between characters and bytes by value alone, with no character set applied, and looks
 * up a value in a reply by plain search, the key's first occurrence deciding.
 */
#include "online/ReplyText.h"

std::string BodyBytes(const CStr& body) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(body.Length()));
    for (int i = 0; i < body.Length(); ++i)
        bytes.push_back(static_cast<char>(body.At(i) & 0xFF));
    return bytes;
}

void AppendReplyBytes(std::u16string& text, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.push_back(byte == 0 ? u'0' : static_cast<char16_t>(byte));
    }
}

bool FindReplyValue(const CStr& reply, const CStr& key, const CStr& terminator, CStr& value) {
    if (reply.IsEmpty()) return false;
    const int keyAt = reply.Find(key, 0);
    if (keyAt < 0) return false;
    const int end = reply.Find(terminator, keyAt);
    if (end < 0) return false;
    const int start = keyAt + key.Length() + 1;
    // In "ALIAS%" the value would start at 6 but the terminator is at 5, so it is empty.
    value = end <= start ? CStr() : reply.Mid(start, end - start);
    return true;
}
