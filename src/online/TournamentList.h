#pragma once
// Every tournament under one base key, loaded for one operation of its caller; the list owns
// its records. Nothing is cached: the store is the only lasting state.

#include "app/GrowArray.h"
#include "online/Tournament.h"

class CTournamentList {
public:
    CTournamentList() = default;
    virtual ~CTournamentList();
    CTournamentList(const CTournamentList&) = delete;
    CTournamentList& operator=(const CTournamentList&) = delete;

    bool Load(const CStr& basePath);  // one record per sub-key, in the order they were made
    bool Store(const CTournament& tournament);  // adds or updates the one with that id
    CTournament* Find(std::int32_t id) const;
    void RemoveAt(int index);  // deletes its key tree too
    int Count() const { return tournaments_.Count(); }
    CTournament* At(int index) const { return tournaments_[index]; }
    const CStr& BasePath() const { return basePath_; }

private:
    CStr basePath_;
    CGrowArray<CTournament*> tournaments_;
};
