/*
 * Moves tournament records between the settings store and a list of heap objects that the list
 * owns. Load turns each sub-key of the base path into a record and remembers that path, which
 * Store later needs to build the key of a record it writes. Store and RemoveAt change the list and
 * the store in the same call, and the list changes even when the store refuses.
 */
#include "stores/TournamentList.h"

#include "platform/registry/RegSnapshot.h"
#include "platform/registry/RegTransaction.h"
#include "stores/RegStore.h"

CTournamentList::~CTournamentList() {
    for (CTournament* t : tournaments_)
        delete t;
}

bool CTournamentList::Load(const CStr& basePath) {
    basePath_ = basePath;
    const CRegSnapshot snapshot;  // one state of the store, each key found once
    std::vector<CStr> subs;
    CRegStore(CRegStore::kCurrentUser, basePath).ListSubKeys(subs);
    // Records are appended without clearing the list first, so a list object is loaded once. A
    // value missing from the store leaves the field's default in place, such as 10 for maxRecords.
    for (const CStr& sub : subs) {
        auto* t = new CTournament();
        t->keyPath = basePath + CStr("\\") + sub;
        const CRegStore key(CRegStore::kCurrentUser, t->keyPath);
        key.ReadString(CStr("TOURNAMENT_PLAYER"), t->player);
        key.ReadString(CStr("TOURNAMENT_LOGIN"), t->login);
        std::int32_t expired = 0;
        t->resultExpired = key.ReadNumber(CStr("TOURNAMENT_RESULT_EXPIRED"), expired) && expired;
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
    target->player = tournament.player;
    target->login = tournament.login;
    target->resultExpired = tournament.resultExpired;
    target->start = tournament.start;
    target->end = tournament.end;
    target->title = tournament.title;
    target->id = tournament.id;
    target->seed = tournament.seed;
    target->maxRecords = tournament.maxRecords;
    // The key is named after the id, whatever keyPath the caller's record holds: id 7 goes to the
    // sub-key "7" of the base path. Load must therefore have set the base path before.
    target->keyPath = basePath_ + CStr("\\") + CStr(tournament.id);

    // The values go together: a kill leaves the old tournament or the new one.
    CRegTransaction transaction;
    const CRegStore key(CRegStore::kCurrentUser, target->keyPath);
    key.WriteString(CStr("TOURNAMENT_PLAYER"), target->player);
    // Login and the expired flag are written only when set; Load reads their absence as empty and
    // false.
    if (!target->login.IsEmpty()) key.WriteString(CStr("TOURNAMENT_LOGIN"), target->login);
    if (target->resultExpired) key.WriteNumber(CStr("TOURNAMENT_RESULT_EXPIRED"), 1);
    key.WriteString(CStr("TOURNAMENT_TITLE"), target->title);
    key.WriteNumber(CStr("TOURNAMENT_START_DATE"), target->start);
    key.WriteNumber(CStr("TOURNAMENT_END_DATE"), target->end);
    key.WriteNumber(CStr("TOURNAMENT_ID"), target->id);
    key.WriteNumber(CStr("TOURNAMENT_SEED"), target->seed);
    key.WriteNumber(CStr("TOURNAMENT_MAX_RECORDS"), target->maxRecords);
    return transaction.Commit();
}

// The pointer still belongs to the list and dies with it or with RemoveAt.
CTournament* CTournamentList::Find(std::int32_t id) const {
    for (CTournament* t : tournaments_)
        if (t->id == id) return t;
    return nullptr;
}

bool CTournamentList::RemoveAt(int index) {
    if (index < 0 || index >= tournaments_.Count()) return false;
    CTournament* t = tournaments_[index];
    // A record without a key path has nothing in the store and counts as removed. The path is read
    // here, before the record is freed.
    const bool removed =
        t->keyPath.IsEmpty() || CRegStore(CRegStore::kCurrentUser, t->keyPath).DeleteTree();
    delete t;
    tournaments_.RemoveAt(index);
    return removed;
}
