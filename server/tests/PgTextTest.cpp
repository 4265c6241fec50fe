// The shared statements' placeholders as PostgreSQL takes them.
#include <gtest/gtest.h>

#include <string>

#include "store/PgText.h"

// Turns each listed statement into a CPgText and compares the text: a bare ? takes the next
// number, ?12 keeps its own, a ? inside single quotes stays as it is, and the suffix lands at the
// end.
TEST(PgText, PlaceholdersBecomeNumberedOnesOutsideQuotes) {
    struct Case {
        const char* sql;
        const char* suffix;
        const char* pg;
    };
    const Case cases[] = {
        {"SELECT 1", "", "SELECT 1"},
        {"UPDATE a SET b = ? WHERE c = ?", "", "UPDATE a SET b = $1 WHERE c = $2"},
        {"WHERE s <= ?1 AND e > ?1", "", "WHERE s <= $1 AND e > $1"},
        {"VALUES (?2, ?12)", "", "VALUES ($2, $12)"},
        {"VALUES (?, NULLIF(?, ''), '?')", " RETURNING id",
         "VALUES ($1, NULLIF($2, ''), '?') RETURNING id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CPgText(c.sql, c.suffix)), c.pg) << c.sql;
}
