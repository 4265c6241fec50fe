#include "platform/registry/RegFile.h"

#include <cstdio>
#include <sstream>

#include "app/Str.h"
#include "platform/registry/Registry.h"

namespace {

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
    if (data.size() % 2) return false;
    std::u16string text;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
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
        const unsigned value = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                               (static_cast<unsigned>(v.data[3]) << 24);
        std::snprintf(number, sizeof number, "dword:%08x", value);
        return line + number;
    }
    if (v.type == RegType::kString && AsText(v.data, text)) return line + Quote(text);
    return line + "hex(" + std::to_string(static_cast<int>(v.type)) + "):" + HexBytes(v.data);
}

void ExportKey(CRegistry& registry, const std::string& path, std::string& out) {
    out += "[" + path + "]\n";
    std::vector<CRegistry::Value> values;
    registry.ListValues(path, values);
    for (const auto& v : values)
        out += ValueLine(v) + "\n";
    out += "\n";
    std::string sub;
    for (int i = 0; registry.EnumSubKey(path, i, sub); ++i)
        ExportKey(registry, path + "\\" + sub, out);
}

// Reads a quoted string at text[at] (at the opening quote); at ends past the closing quote.
bool ReadQuoted(const std::string& text, std::size_t& at, std::string& out) {
    if (at >= text.size() || text[at] != '"') return false;
    out.clear();
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            if (++at >= text.size()) return false;
            c = text[at];
        }
        out += c;
    }
    return false;
}

bool ReadHex(const std::string& text, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string item;
    std::istringstream items(text);
    while (std::getline(items, item, ',')) {
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        if (first == std::string::npos) return false;
        item = item.substr(first, last - first + 1);
        if (item.size() > 2 ||
            item.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        bytes.push_back(static_cast<unsigned char>(std::stoul(item, nullptr, 16)));
    }
    return true;
}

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
        if (!ReadQuoted(rest, at, text) || rest.find_first_not_of(" \t", at) != std::string::npos) {
            why = "a string value needs its closing quote and nothing after it";
            return false;
        }
        type = RegType::kString;
        data = Utf16Bytes(text);
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        const std::string digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            why = "dword: takes one to eight hexadecimal digits";
            return false;
        }
        const unsigned long v = std::stoul(digits, nullptr, 16);
        type = RegType::kNumber;
        data = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return true;
    }
    if (rest.rfind("hex(", 0) == 0) {
        const auto close = rest.find("):");
        const std::string kind = close == std::string::npos ? "" : rest.substr(4, close - 4);
        if (kind != "1" && kind != "4") {
            why = "only hex(1) strings and hex(4) numbers belong in this store";
            return false;
        }
        type = kind == "1" ? RegType::kString : RegType::kNumber;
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
    std::string out = "REGEDIT4\n\n";
    if (registry.KeyExists(path)) ExportKey(registry, path, out);
    return out;
}

bool CRegFile::Import(CRegistry& registry, const std::string& text, const std::string& name,
                      std::string& error) {
    if (!registry.BeginBatch()) {
        error = name + ": the settings store cannot be written";
        return false;
    }
    std::istringstream lines(text);
    std::string line, key;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(number) + ": " + why;
        registry.EndBatch(false);
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Long hex values go on over lines that end with a backslash.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
            std::string more;
            if (!std::getline(lines, more)) break;
            ++number;
            line.pop_back();
            line += more.substr(more.find_first_not_of(" \t") == std::string::npos
                                    ? more.size()
                                    : more.find_first_not_of(" \t"));
        }
        if (number == 1) {
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
            if (line != "REGEDIT4") return fail("the first line must read REGEDIT4");
            continue;
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        line = line.substr(first);
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return fail("a key line is [path]");
            key = line.substr(1, line.size() - 2);
            const std::string root = "HKEY_CURRENT_USER\\";
            if (key.rfind(root, 0) == 0) key.erase(0, root.size());
            if (key.empty() || !registry.CreateKey(key)) return fail("cannot create key " + key);
            continue;
        }
        if (key.empty()) return fail("a value before any [key]");
        std::size_t at = 0;
        std::string valueName;
        if (!ReadQuoted(line, at, valueName) || at >= line.size() || line[at] != '=')
            return fail("a value line is \"NAME\"=value");
        RegType type;
        std::vector<unsigned char> data;
        std::string why;
        if (!ParseData(line.substr(at + 1), type, data, why)) return fail(why);
        if (!registry.SetValue(key, valueName, type, data))
            return fail("cannot write " + valueName);
    }
    if (number == 0) return fail("the first line must read REGEDIT4");
    if (!registry.EndBatch(true)) {
        error = name + ": the settings store cannot be written";
        return false;
    }
    return true;
}
