/*
 * Writes a registry subtree as REGEDIT4 text and reads such text back below one product key.
 * Export turns each value into a line with ValueLine, as readable text where that loses nothing
 * and as hex bytes otherwise. Import goes line by line within one CRegTransaction: a key line sets
 * the current key, the value lines after it are checked by ReadQuotedText and ParseData and then
 * stored there. The first line that does not pass ends the import with its number and a reason,
 * before Commit is reached. Strings are UTF-8 in the file and UTF-16 bytes, low byte first, in the
 * registry.
 */
#include "platform/registry/RegFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/Str.h"
#include "platform/registry/RegName.h"
#include "platform/registry/RegTransaction.h"
#include "platform/registry/Registry.h"

namespace {

std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '\\'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Whether key is the product key or lies below it.
bool IsWithin(const std::string& key, const std::string& productKey) {
    const auto keyParts = PathParts(key), productParts = PathParts(productKey);
    // An empty product key matches nothing, where the loop alone would let every key through. A
    // key with fewer parts is refused before the loop could read past its end.
    if (productParts.empty() || keyParts.size() < productParts.size()) return false;
    // Whole parts are compared, not the start of the text, so with the product key Software\Game
    // the key Software\Game2 lies outside.
    for (std::size_t i = 0; i < productParts.size(); ++i)
        if (!RegSameName(keyParts[i], productParts[i])) return false;
    return true;
}

// Whether the bytes are UTF-8 as the standard has it: no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        // The size test also keeps the reads of text[i + k] below within the text when a sequence
        // is cut off at its end.
        if (length == 0 || i + length > text.size()) return false;
        // For two, three and four bytes the mask is 0x1F, 0x0F and 0x07, the payload bits of the
        // lead byte.
        std::uint32_t point = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto more = static_cast<unsigned char>(text[i + k]);
            if ((more & 0xC0) != 0x80) return false;
            point = (point << 6) | (more & 0x3F);
        }
        // Indexed by length: the smallest code point that needs so many bytes. C0 80 decodes to 0,
        // below the 0x80 of two bytes, and is refused as overlong.
        static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The counterpart of ReadQuoted: a\b is written as "a\\b". These two characters are the only ones
// that reader accepts after a backslash, so escaping another one here would make the line
// unreadable.
std::string Quote(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string HexBytes(const std::vector<unsigned char>& data) {
    std::string out;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        if (i) out += ',';
        out += byte;
    }
    return out;
}

// The text of a string value when it can be written between quotes.
bool AsText(const std::vector<unsigned char>& data, std::string& utf8) {
    // Half a UTF-16 unit cannot be text, so an odd number of bytes goes out as hex. No bytes at
    // all pass and give an empty text.
    if (data.size() % 2) return false;
    std::u16string text;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        // A line break between the quotes would split the line for Import, and ReadQuoted refuses
        // a NUL. A string stored with its terminating zero is therefore written as hex.
        if (c < 0x20 || c == 0x7F) return false;
        text += c;
    }
    utf8 = CStr(text.c_str()).ToUtf8();
    return CStr::FromUtf8(utf8) == text.c_str();  // no lone surrogates lost on the way
}

std::string ValueLine(const CRegistry::Value& v) {
    std::string line = Quote(v.name) + "=";
    std::string text;
    if (v.type == RegType::kNumber && v.data.size() == 4) {
        char number[16];
        // The bytes are stored lowest first: 2c 01 00 00 gives dword:0000012c, which is 300. The
        // top byte is made unsigned before the shift because 0x80 and above would not fit a signed
        // int.
        const unsigned value = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                               (static_cast<unsigned>(v.data[3]) << 24);
        std::snprintf(number, sizeof number, "dword:%08x", value);
        return line + number;
    }
    if (v.type == RegType::kString && AsText(v.data, text)) return line + Quote(text);
    // Reached by strings that AsText turned down and by numbers that are not four bytes long. The
    // type is written as the enum's integer value, and ParseData accepts 1 for strings and 4 for
    // numbers, so those values are part of the file format.
    return line + "hex(" + std::to_string(static_cast<int>(v.type)) + "):" + HexBytes(v.data);
}

// Reads a quoted string at text[at] (at the opening quote); at ends past the closing quote.
// The only escapes are \\ and \"; a NUL would cut the text short where it is stored.
bool ReadQuoted(const std::string& text, std::size_t& at, std::string& out, std::string& why) {
    // Set in advance as the reason for the exits that give none of their own. ParseData and Import
    // recognise it by its first words and put a fitting one in its place, so a change of wording
    // here must be made there too.
    why = "a quoted text needs its closing quote";
    if (at >= text.size() || text[at] != '"') return false;
    out.clear();
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            // The character after the backslash is taken as it is, so an escaped quote does not
            // reach the test above and cannot end the text.
            if (++at >= text.size()) return false;
            c = text[at];
            if (c != '\\' && c != '"') {
                // A NUL is spelled out because the raw character would cut the message short
                // wherever it is shown as a C string.
                why = std::string("unknown escape \\") + (c ? std::string(1, c) : "NUL") +
                      " (only \\\\ and \\\" are escapes)";
                return false;
            }
        }
        if (c == '\0') {
            why = "a NUL character in a quoted text";
            return false;
        }
        out += c;
    }
    return false;
}

// ReadQuoted, and the text must be UTF-8.
bool ReadQuotedText(const std::string& text, std::size_t& at, std::string& out, std::string& why) {
    if (!ReadQuoted(text, at, out, why)) return false;
    if (IsUtf8(out)) return true;
    why = "a quoted text that is not valid UTF-8";
    return false;
}

bool ReadHex(const std::string& text, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string item;
    std::istringstream items(text);
    while (std::getline(items, item, ',')) {
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        // An item of nothing but blanks, as in 01,,02, is refused. An empty text has no items at
        // all and succeeds with no bytes, which is how an empty string value reads.
        if (first == std::string::npos) return false;
        item = item.substr(first, last - first + 1);
        // One digit will do, so a is 10. After this check std::stoul gets one or two hex digits
        // and cannot throw.
        if (item.size() > 2 ||
            item.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        bytes.push_back(static_cast<unsigned char>(std::stoul(item, nullptr, 16)));
    }
    return true;
}

// Undoes what AsText does: é becomes e9 00. No terminating zero is added, so an exported text
// comes back with the same bytes.
std::vector<unsigned char> Utf16Bytes(const std::string& utf8) {
    const CStr text = CStr::FromUtf8(utf8);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < text.Length(); ++i) {
        bytes.push_back(static_cast<unsigned char>(text.At(i) & 0xFF));
        bytes.push_back(static_cast<unsigned char>(text.At(i) >> 8));
    }
    return bytes;
}

// One value line after its name: the type and the bytes, or false with a reason.
bool ParseData(const std::string& rest, RegType& type, std::vector<unsigned char>& data,
               std::string& why) {
    if (!rest.empty() && rest[0] == '"') {
        std::size_t at = 0;
        std::string text;
        if (!ReadQuotedText(rest, at, text, why)) {
            // Only the missing quote gets the wording for values; an unknown escape, a NUL or bad
            // UTF-8 keeps its more exact reason.
            if (why.rfind("a quoted text needs", 0) == 0)
                why = "a string value needs its closing quote and nothing after it";
            return false;
        }
        // at stands just past the closing quote, and only blanks may follow it.
        if (rest.find_first_not_of(" \t", at) != std::string::npos) {
            why = "a string value needs its closing quote and nothing after it";
            return false;
        }
        type = RegType::kString;
        data = Utf16Bytes(text);
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        const std::string digits = rest.substr(6);
        // Eight digits are the most that fit the four bytes stored below, and the check on the
        // digits keeps std::stoul from throwing.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            why = "dword: takes one to eight hexadecimal digits";
            return false;
        }
        const unsigned long v = std::stoul(digits, nullptr, 16);
        type = RegType::kNumber;
        // Lowest byte first, the order ValueLine reads: dword:12c becomes 2c 01 00 00.
        data = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return true;
    }
    if (rest.rfind("hex(", 0) == 0) {
        const auto close = rest.find("):");
        // Without a closing "):" the kind is empty and refused just below, so close is a real
        // position by the time the bytes are cut out after it.
        const std::string kind = close == std::string::npos ? "" : rest.substr(4, close - 4);
        if (kind != "1" && kind != "4") {
            why = "only hex(1) strings and hex(4) numbers belong in this store";
            return false;
        }
        type = kind == "1" ? RegType::kString : RegType::kNumber;
        // ReadHex has to run first, as the size tests look at the bytes it fills in. A number
        // needs exactly four, a string whole pairs.
        if (!ReadHex(rest.substr(close + 2), data) ||
            (type == RegType::kNumber && data.size() != 4) ||
            (type == RegType::kString && data.size() % 2)) {
            why = "malformed hex bytes";
            return false;
        }
        return true;
    }
    why = "a value is a \"string\", dword:NNNNNNNN or hex(1):bytes";
    return false;
}

}  // namespace

std::string CRegFile::Export(CRegistry& registry, const std::string& path) {
    // Import insists on this very first line, so the two must change together.
    std::string out = "REGEDIT4\n\n";
    registry.VisitTree(path,
                       [&out](const std::string& key, const std::vector<CRegistry::Value>& values) {
                           // The key line is written even when the key has no values, and Import
                           // then creates it all the same.
                           out += "[" + key + "]\n";
                           for (const auto& v : values)
                               out += ValueLine(v) + "\n";
                           out += "\n";
                       });
    return out;
}

bool CRegFile::ImportFile(CRegistry& registry, const std::string& file,
                          const std::string& productKey, std::string& error) {
    // Binary mode hands over the bytes unchanged on each platform; Import takes off the carriage
    // returns itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the file";
        return false;
    }
    // Read in pieces up to one byte more than allowed, which tells a file that is too long
    // whatever its kind (a pipe or a device has no size to ask for); the text takes only as
    // much memory as the file has bytes.
    std::string text;
    char piece[1 << 16];
    while (text.size() <= kMaxImportBytes && in) {
        in.read(piece, static_cast<std::streamsize>(
                           std::min(sizeof piece, kMaxImportBytes + 1 - text.size())));
        // The last read usually comes up short and puts the stream into a failed state, yet gcount
        // still tells how much it brought. That piece is added before the loop looks at the stream
        // again.
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end also sets the fail state, so only bad() tells a real read error from an
    // ordinary end of file.
    if (in.bad()) {
        error = file + ": cannot read the file";
        return false;
    }
    if (text.size() > kMaxImportBytes) {
        error = file + ": larger than " + std::to_string(kMaxImportBytes >> 20) +
                " MB, which no backup of the settings is";
        return false;
    }
    return Import(registry, text, file, productKey, error);
}

bool CRegFile::Import(CRegistry& registry, const std::string& text, const std::string& name,
                      const std::string& productKey, std::string& error) {
    // Opened before the first line is read, so that all keys and values of the file belong to one
    // transaction.
    CRegTransaction transaction(registry);
    std::istringstream lines(text);
    std::string line, key;
    int number = 0, start = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(start) + ": " + why;
        return false;
    };
    auto stripCr = [](std::string& s) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
    };
    while (std::getline(lines, line)) {
        start = ++number;
        stripCr(line);
        // Long hex values go on over lines that end with a backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
            std::string more;
            // When the text ends after a backslash, the backslash stays in the line and ReadHex
            // later refuses it as a byte.
            if (!std::getline(lines, more)) break;
            ++number;
            stripCr(more);
            line.pop_back();
            const auto indent = more.find_first_not_of(" \t");
            line += indent == std::string::npos ? std::string() : more.substr(indent);
        }
        if (number == 1) {
            // Some editors put a UTF-8 byte order mark before the first line, which would make the
            // comparison below fail.
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
            if (line != "REGEDIT4") return fail("the first line must read REGEDIT4");
            continue;
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        line = line.substr(first);
        if (line[0] == '[') {
            // The size test turns down [], which has no path. Blanks after the closing bracket are
            // not accepted either.
            if (line.back() != ']' || line.size() < 3) return fail("a key line is [path]");
            key = line.substr(1, line.size() - 2);
            if (key[0] == '-')
                return fail("[-" + key.substr(1) +
                            "] would delete a key, which an import does not do");
            if (key.find('\0') != std::string::npos) return fail("a NUL character in a key name");
            if (!IsUtf8(key)) return fail("a key name that is not valid UTF-8");
            const std::string root = "HKEY_CURRENT_USER\\";
            // The root is optional and is taken off before the checks, so [HKEY_CURRENT_USER\A\B]
            // and [A\B] name the same key. productKey is compared without it.
            if (key.size() >= root.size() && RegSameName(key.substr(0, root.size()), root))
                key.erase(0, root.size());
            // This must come before CreateKey, so that a key outside the product key is refused
            // before anything is created for it. It also refuses a path that is empty once the
            // root is gone.
            if (!IsWithin(key, productKey))
                return fail("[" + key + "] lies outside " + productKey +
                            ", the only key the game keeps");
            if (PathParts(key).size() > kMaxKeyDepth)
                return fail("a key more than " + std::to_string(kMaxKeyDepth) +
                            " keys deep, which no backup of the settings has");
            if (!registry.CreateKey(key)) return fail("cannot create key " + key);
            continue;
        }
        // A key line that passed its checks is not empty, so an empty key here means that none has
        // come yet.
        if (key.empty()) return fail("a value before any [key]");
        std::size_t at = 0;
        std::string valueName, why;
        if (!ReadQuotedText(line, at, valueName, why)) {
            if (why.rfind("a quoted text needs", 0) == 0) why = "a value line is \"NAME\"=value";
            return fail(why);
        }
        // The equals sign must follow the closing quote directly, and ParseData gets the text
        // right after it, so blanks on either side of it are refused.
        if (at >= line.size() || line[at] != '=') return fail("a value line is \"NAME\"=value");
        RegType type;
        std::vector<unsigned char> data;
        if (!ParseData(line.substr(at + 1), type, data, why)) return fail(why);
        if (!registry.SetValue(key, valueName, type, data))
            return fail("cannot write " + valueName);
    }
    // An empty text never enters the loop and so misses the check of the first line; start is
    // still 0 in this message.
    if (number == 0) return fail("the first line must read REGEDIT4");
    // A failure here concerns the store and no single line, so the error names the file without a
    // line number.
    if (!transaction.Commit()) {
        error = name + ": the settings store cannot be written";
        return false;
    }
    return true;
}
