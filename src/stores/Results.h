#pragma once
// The current tournament and the recording of a finished game's result in its table.
// Primary thread.

#include <cstdint>

#include "base/Str.h"

class CTournamentList;
struct CTournament;

// The row at which the last local result went in (-1 when none), and whether its player is
// to be asked for a name (a place among the six the hall of fame shows).
extern std::int32_t gLastPlace;
extern bool gNameEntryDue;
// Set when the store did not take the last result, so that the hall of fame can tell the
// player; cleared when a result is saved.
extern bool gResultLost;
// Set when the result was saved but the name given to it was not; cleared when a name is saved.
extern bool gNameLost;

// The current tournament of a list just loaded from the tournaments key: the one of the current
// id, else the local one (the id falls back to 0 in memory), created in the store when missing.
CTournament* CurrentTournament(CTournamentList& list);

// Records a finished game in the current tournament's table; log is the game log's text of a
// tournament game, or none. Returns whether the name entry is due, which it never is for a
// result the store did not take (gResultLost).
bool RecordResult(std::uint32_t score, const CStr* log);
