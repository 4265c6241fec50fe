/*
 * Rewrites one SQL text in a single pass, then appends the suffix.
 */
#include "store/PgText.h"

#include <cctype>

CPgText::CPgText(const char* sql, const char* suffix) {
    int next = 0;
    bool quoted = false;
    for (const char* c = sql; *c; ++c) {
        if (*c == '\'') quoted = !quoted;
        if (*c != '?' || quoted) {
            text_ += *c;
            continue;
        }
        text_ += '$';
        // ?2 becomes $2, its digit copied next; bare marks count up from $1.
        if (!std::isdigit(static_cast<unsigned char>(c[1]))) text_ += std::to_string(++next);
    }
    text_ += suffix;
}
