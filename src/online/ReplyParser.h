#pragma once
// Reading the records of a game-port reply. A record ends one character before each "<", and
// the "<" with the three characters after it is the record's end marker; the text after the
// last "<" (the value pairs) is no record. A record's fields are separated by "#" and one more
// character. Parsing never reads outside the text: a marker cut short at the end of the reply
// ends it, a field a record lacks is empty.

#include <cstdint>

#include "base/GrowArray.h"
#include "base/Str.h"
#include "stores/Tournament.h"

// The records in reply order; empty records (a "<" at the start, two markers in a row) are
// none.
CGrowArray<CStr> SplitRecords(const CStr& reply);
// Exactly count fields; the last one runs to the record's end, missing ones are empty.
CGrowArray<CStr> SplitFields(const CStr& record, int count);

// A whole number as the C library's wtol reads it: spaces, a sign, digits; 0 when it does not
// start with one, the nearest 32-bit value when it is too large.
std::int32_t ParseWholeNumber(const CStr& text);
// A real number as wcstod reads it, with "." as the decimal point; 0 when there is none.
double ParseRealNumber(const CStr& text);

// A tournament-list record: id, title, -, duration in days, start in days relative to now, -,
// seed. now in seconds since 1970; player and key path stay empty.
CTournament ParseTournamentRecord(const CStr& record, std::int32_t now);
// A tournament-table record: player, score, score time in days since the tournament's start.
CScoreEntry ParseTableRecord(const CStr& record);
