#pragma once
// Every tournament under one base key, loaded for one operation of its caller; the list owns
// its records. Nothing is cached: the store is the only lasting state.

#include "base/GrowArray.h"
#include "stores/Tournament.h"

class CTournamentList {
public:
    CTournamentList() = default;
    virtual ~CTournamentList();
    CTournamentList(const CTournamentList&) = delete;
    CTournamentList& operator=(const CTournamentList&) = delete;

    bool Load(const CStr& basePath);  // one record per sub-key, in the order they were made
    // Adds or updates the one with that id and writes its key in one transaction; false when
    // the store did not take the write (the record in the list is updated all the same).
    bool Store(const CTournament& tournament);
    CTournament* Find(std::int32_t id) const;
    // Deletes its key tree too, all or nothing; false when the index is outside the list or
    // the tree stays in the store (the record leaves the list all the same).
    bool RemoveAt(int index);
    int Count() const { return tournaments_.Count(); }
    CTournament* At(int index) const { return tournaments_[index]; }
    const CStr& BasePath() const { return basePath_; }

private:
    CStr basePath_;
    CGrowArray<CTournament*> tournaments_;
};
