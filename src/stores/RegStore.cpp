/*
 * Turns typed reads and writes of one key into byte-level calls on the CRegistry singleton. Paths
 * and names are handed over as UTF-8; text travels as UTF-16 bytes, low byte first, and numbers as
 * four bytes in the same order. A value can be reached by its own query or out of the snapshot
 * that ListSubKeyValues fills, and both ways decode with TextOf and NumberOf, so they accept and
 * refuse the same data. The decoders assign their output last, so a failed value read leaves the
 * caller's default standing.
 */
#include "stores/RegStore.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/StoreFlush.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceIds.h"
#include "stores/Settings.h"

namespace {

constexpr int kStringCharacters = 1023;

}  // namespace

// A value's bytes as the reads give them: text into a reader's buffer of maxCharacters, a
// number of exactly four bytes.
static bool TextOf(const std::vector<unsigned char>& data, int maxCharacters, CStr& out);
static bool NumberOf(const std::vector<unsigned char>& data, std::int32_t& out);

bool CRegStore::ListSubKeyValues(std::vector<CValues>& subKeys) const {
    std::vector<CRegistry::SubKey> read;
    subKeys.clear();
    if (!CRegistry::Instance().ListSubKeyValues(path_.ToUtf8(), read)) return false;
    subKeys.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        subKeys[i].name = CStr::FromUtf8(read[i].name);
        subKeys[i].values_.reserve(read[i].values.size());
        for (CRegistry::Value& v : read[i].values)
            subKeys[i].values_.emplace_back(std::move(v.name), std::move(v.data));
    }
    return true;
}

// The result points into values_, so it holds only while this CValues lives unchanged. If several
// names match, the first one wins.
const std::vector<unsigned char>* CRegStore::CValues::Find(const char* name) const {
    // Names compare as the store compares them: ASCII letters without regard to case.
    const std::size_t length = std::strlen(name);
    for (const auto& value : values_) {
        if (value.first.size() != length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i) {
            const auto a = static_cast<unsigned char>(value.first[i]);
            const auto b = static_cast<unsigned char>(name[i]);
            // Bytes from 0x80 up must be identical. The casts above keep tolower from getting a
            // negative char, for which its behaviour is undefined.
            same = a == b || (a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b));
        }
        if (same) return &value.second;
    }
    return nullptr;
}

bool CRegStore::CValues::ReadString(const char* name, CStr& out) const {
    const auto* data = Find(name);
    return data && TextOf(*data, kStringCharacters, out);
}

bool CRegStore::CValues::ReadStringOfLength(const char* name, CStr& out, int length) const {
    const auto* data = Find(name);
    // A negative length must be refused before TextOf, where the cast to size_t would turn -1 into
    // an enormous limit.
    return length >= 0 && data && TextOf(*data, length, out);
}

bool CRegStore::CValues::ReadNumber(const char* name, std::int32_t& out) const {
    const auto* data = Find(name);
    return data && NumberOf(*data, out);
}

bool CRegStore::OpenProductKey(int stringId, CRegStore& store) {
    store = CRegStore(kCurrentUser, LoadText(stringId));
    return !store.Path().IsEmpty();
}

CRegStore CRegStore::ProductKey() {
    CRegStore store(kCurrentUser, CStr());
    OpenProductKey(kStringProductKey, store);
    return store;
}

std::int32_t CRegStore::ReadNumberOrWrite(const CStr& name, std::int32_t fallback) const {
    std::int32_t value = fallback;
    // Relies on a failed ReadNumber leaving value at the fallback. A stored value that is not four
    // bytes long counts as missing too and is overwritten.
    if (!ReadNumber(name, value)) WriteNumber(name, fallback);
    return value;
}

bool CRegStore::ReadText(const CStr& name, CStr& out, int maxCharacters) const {
    RegType type;
    std::vector<unsigned char> data;
    if (!CRegistry::Instance().QueryValue(path_.ToUtf8(), name.ToUtf8(), type, data)) return false;
    return TextOf(data, maxCharacters, out);
}

// The limit works in bytes: for 3 characters it is 7, so 6 bytes pass, 7 pass with the odd last
// one ignored, and 8 fail even if they end in a zero character.
bool TextOf(const std::vector<unsigned char>& data, int maxCharacters, CStr& out) {
    // The reader's buffer holds maxCharacters and a zero; what does not fit fails the read.
    if (data.size() > static_cast<std::size_t>(maxCharacters) * 2 + 1) return false;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    out = text.c_str();
    return true;
}

bool CRegStore::ReadString(const CStr& name, CStr& out) const {
    return ReadText(name, out, kStringCharacters);
}

bool CRegStore::ReadStringOfLength(const CStr& name, CStr& out, int length) const {
    return length >= 0 && ReadText(name, out, length);
}

// No length is checked here. Text of more than 1023 characters is refused by ReadString later and
// needs ReadStringOfLength, as the score log does with its separately stored length.
bool CRegStore::WriteString(const CStr& name, const CStr& text) const {
    std::vector<unsigned char> data;
    data.reserve(static_cast<std::size_t>(text.Length()) * 2);
    for (int i = 0; i < text.Length(); ++i) {
        data.push_back(static_cast<unsigned char>(text.At(i) & 0xFF));
        data.push_back(static_cast<unsigned char>(text.At(i) >> 8));
    }
    return CRegistry::Instance().SetValue(path_.ToUtf8(), name.ToUtf8(), RegType::kString, data);
}

bool CRegStore::ReadNumber(const CStr& name, std::int32_t& out) const {
    RegType type;
    std::vector<unsigned char> data;
    return CRegistry::Instance().QueryValue(path_.ToUtf8(), name.ToUtf8(), type, data) &&
           NumberOf(data, out);
}

bool NumberOf(const std::vector<unsigned char>& data, std::int32_t& out) {
    if (data.size() != 4) return false;
    // Bytes E8 03 00 00 give 232 + 3 * 256 = 1000. The top byte is widened to unsigned first,
    // since shifting 0x80 or more by 24 would reach the sign bit of an int.
    out = static_cast<std::int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                    (static_cast<std::uint32_t>(data[3]) << 24));
    return true;
}

bool CRegStore::WriteNumber(const CStr& name, std::int32_t value) const {
    // Shifting the unsigned form keeps the bit pattern of negative numbers: -1 is written as FF FF
    // FF FF, which NumberOf reads back as -1.
    const auto v = static_cast<std::uint32_t>(value);
    const std::vector<unsigned char> data{
        static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return CRegistry::Instance().SetValue(path_.ToUtf8(), name.ToUtf8(), RegType::kNumber, data);
}

bool CRegStore::EnumSubKey(int index, CStr& name) const {
    std::string sub;
    if (!CRegistry::Instance().EnumSubKey(path_.ToUtf8(), index, sub)) return false;
    name = CStr::FromUtf8(sub);
    return true;
}

bool CRegStore::ListSubKeys(std::vector<CStr>& names) const {
    std::vector<std::string> subs;
    names.clear();
    if (!CRegistry::Instance().ListSubKeys(path_.ToUtf8(), subs)) return false;
    names.reserve(subs.size());
    for (const std::string& sub : subs)
        names.push_back(CStr::FromUtf8(sub));
    return true;
}

bool CRegStore::DeleteTree() const {
    return CRegistry::Instance().DeleteTree(path_.ToUtf8());
}

bool CRegStore::CanWrite() {
    return CRegistry::Instance().IsWritable();
}

// Depends on the state of the flush, whereas CanWrite asks the registry itself.
bool CRegStore::KeepsWrites() {
    return !CStoreFlush::Failing();
}

CStr CRegStore::DamagedFileKeptAs() {
    return CStr::FromUtf8(CRegistry::Instance().DamagedFileKeptAs());
}
