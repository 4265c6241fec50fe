/*
 * Compares names byte by byte with the same ASCII folding as SQLite's NOCASE, so pending and
 * stored names match alike.
 */
#include "platform/registry/RegName.h"

namespace {

char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool RegSameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}
