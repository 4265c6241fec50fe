#pragma once
// The ranked rows of one tournament: highest score first, and among equal scores the newest
// first. Loaded, changed and saved within one operation; the table owns its rows.

#include "base/GrowArray.h"
#include "stores/Tournament.h"

class CTournamentTable {
public:
    CTournamentTable() = default;
    virtual ~CTournamentTable();
    CTournamentTable(const CTournamentTable&) = delete;
    CTournamentTable& operator=(const CTournamentTable&) = delete;

    bool Load(const CTournament& tournament);  // keeps the stored order of equal scores
    int Insert(CScoreEntry* entry);            // takes the row; returns its place
    CScoreEntry* EntryAt(int index) const;
    int Count() const { return rows_.Count(); }
    // Writes the first max-records rows in one transaction; false when the store did not
    // take them (nothing of the save is then kept).
    bool Save() const;
    // Removes every row from the store, keeping the tournament's key and values, in one
    // transaction; false when the store did not take it.
    bool Clear();
    void Destroy(bool save);  // saves first when asked, then drops the rows
    const CTournament* Tournament() const { return tournament_; }

private:
    CGrowArray<CScoreEntry*> rows_;
    CTournament* tournament_ = nullptr;
};
