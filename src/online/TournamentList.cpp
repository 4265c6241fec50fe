/*
 * Keeps tournament records in step with registry sub-keys under one base path. Load sets that path
 * and reads one record from each sub-key; Store and RemoveAt then change the record in memory and
 * its key together. Load has to come before Store, which builds key paths from the base path. The
 * list allocates the records and its destructor frees them, so pointers from Find and At end with
 * the list or with RemoveAt.
 */
#include "online/TournamentList.h"

#include "online/RegStore.h"

CTournamentList::~CTournamentList() {
    for (CTournament* t : tournaments_)
        delete t;
}

bool CTournamentList::Load(const CStr& basePath) {
    basePath_ = basePath;
    const CRegStore base(CRegStore::kCurrentUser, basePath);
    CStr sub;
    // Sub-keys are numbered from 0, and the first index that yields none ends the loop.
    for (int i = 0; base.EnumSubKey(i, sub); ++i) {
        auto* t = new CTournament();
        t->keyPath = basePath + CStr("\\") + sub;
        const CRegStore key(CRegStore::kCurrentUser, t->keyPath);
        key.ReadString(CStr("TOURNAMENT_PLAYER"), t->player);
        key.ReadString(CStr("TOURNAMENT_TITLE"), t->title);
        key.ReadNumber(CStr("TOURNAMENT_START_DATE"), t->start);
        key.ReadNumber(CStr("TOURNAMENT_END_DATE"), t->end);
        key.ReadNumber(CStr("TOURNAMENT_ID"), t->id);
        key.ReadNumber(CStr("TOURNAMENT_SEED"), t->seed);
        key.ReadNumber(CStr("TOURNAMENT_MAX_RECORDS"), t->maxRecords);
        tournaments_.Add(t);
    }
    return true;
}

bool CTournamentList::Store(const CTournament& tournament) {
    CTournament* target = nullptr;
    for (CTournament* t : tournaments_)
        if (t->id == tournament.id) target = t;  // the last one found
    if (!target) {
        target = new CTournament();
        tournaments_.Add(target);
    }
    // Fields are copied one by one so that the list keeps its own object and the caller keeps the
    // argument.
    target->player = tournament.player;
    target->start = tournament.start;
    target->end = tournament.end;
    target->title = tournament.title;
    target->id = tournament.id;
    target->seed = tournament.seed;
    target->maxRecords = tournament.maxRecords;
    // The key is named after the id: id 7 is stored under the base path plus "\7".
    target->keyPath = basePath_ + CStr("\\") + CStr(tournament.id);

    const CRegStore key(CRegStore::kCurrentUser, target->keyPath);
    key.WriteString(CStr("TOURNAMENT_PLAYER"), target->player);
    key.WriteString(CStr("TOURNAMENT_TITLE"), target->title);
    key.WriteNumber(CStr("TOURNAMENT_START_DATE"), target->start);
    key.WriteNumber(CStr("TOURNAMENT_END_DATE"), target->end);
    key.WriteNumber(CStr("TOURNAMENT_ID"), target->id);
    key.WriteNumber(CStr("TOURNAMENT_SEED"), target->seed);
    key.WriteNumber(CStr("TOURNAMENT_MAX_RECORDS"), target->maxRecords);
    return true;
}

CTournament* CTournamentList::Find(std::int32_t id) const {
    for (CTournament* t : tournaments_)
        if (t->id == id) return t;
    return nullptr;
}

// An index out of range is ignored. The key tree goes first, because its path is read from the
// record that is then deleted; an empty path has no key to delete.
void CTournamentList::RemoveAt(int index) {
    if (index < 0 || index >= tournaments_.Count()) return;
    CTournament* t = tournaments_[index];
    if (!t->keyPath.IsEmpty()) CRegStore(CRegStore::kCurrentUser, t->keyPath).DeleteTree();
    delete t;
    tournaments_.RemoveAt(index);
}
