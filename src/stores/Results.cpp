/*
 * Records a finished game's score in the table of the current tournament and keeps the flags the
 * hall of fame reads afterwards. RecordResult loads the tournament list, lets CurrentTournament
 * choose or create the record, loads that record's table, changes it and saves it. A local game
 * adds a new row, while a tournament game keeps one row per player name. The four globals are set
 * together at the end of each recording, so they describe the latest result.
 */
#include "stores/Results.h"

#include "base/Wrapping.h"
#include "platform/registry/RegTransaction.h"
#include "platform/registry/Registry.h"
#include "stores/Settings.h"
#include "stores/Tournament.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

std::int32_t gLastPlace = -1;
bool gNameEntryDue = false;
bool gResultLost = false;
bool gNameLost = false;

namespace {

constexpr int kShownRows = 6;

}  // namespace

CTournament* CurrentTournament(CTournamentList& list) {
    if (CTournament* current = list.Find(gSettings.currentTournamentId)) return current;
    gSettings.currentTournamentId = 0;
    if (CTournament* local = list.Find(0)) return local;
    CTournament local;
    local.player = u"Player";
    local.keyPath = TournamentsKeyPath() + CStr("\\0");
    list.Store(local);
    // Store copied the stack record into one the list owns, so that one is looked up and returned;
    // a pointer to the stack record would dangle.
    return list.Find(0);
}

bool RecordResult(std::uint32_t score, const CStr* log) {
    CRegistry::Instance().ReopenIfHeld();  // held by another program at start, free by now?
    // A local tournament made on the way goes into the store with the result or not at all.
    CRegTransaction transaction;
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    CTournamentTable table;
    table.Load(*t);

    auto* entry = new CScoreEntry();
    entry->playerName = t->player;
    entry->score = score;
    entry->scoreDate = WrappingSub(LocalNow(), t->start);

    // Tested only after CurrentTournament, which sets the id to 0 when the list lacks it.
    if (gSettings.currentTournamentId != 0) {
        if (log) entry->log = *log;
        CScoreEntry* mine = nullptr;
        for (int i = 0; i < table.Count() && !mine; ++i)
            if (table.EntryAt(i)->playerName == entry->playerName) mine = table.EntryAt(i);
        if (mine) {
            // An equal score also replaces the date and log. The row keeps its index here; the
            // next Load ranks it by its new score.
            if (score >= mine->score) {
                mine->score = score;
                mine->scoreDate = entry->scoreDate;
                mine->log = entry->log;
            }
            delete entry;
        } else {
            table.Insert(entry);
        }
        gNameEntryDue = false;
        gLastPlace = -1;
    } else {
        const int place = table.Insert(entry);
        gLastPlace = place;
        // Places count from 0, so place 5 asks for a name and place 6 does not.
        gNameEntryDue = place < kShownRows;
    }
    const bool saved = table.Save() && transaction.Commit();
    gResultLost = !saved;
    gNameLost = false;
    if (!saved) {
        gLastPlace = -1;
        gNameEntryDue = false;
    }
    return gNameEntryDue;
}
