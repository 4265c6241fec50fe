#include "stores/TournamentTable.h"

#include <algorithm>
#include <vector>

#include "platform/registry/RegTransaction.h"
#include "stores/RegStore.h"
#include "stores/TournamentList.h"

CTournamentTable::~CTournamentTable() {
    Destroy(false);
}

void CTournamentTable::Destroy(bool save) {
    if (save) Save();
    for (CScoreEntry* e : rows_)
        delete e;
    rows_.Clear();
    delete tournament_;
    tournament_ = nullptr;
}

bool CTournamentTable::Load(const CTournament& tournament) {
    delete tournament_;
    tournament_ = new CTournament(tournament);
    // Every row with its values in one read: one state of the store, in one pass.
    std::vector<CRegStore::CValues> subs;
    CRegStore(CRegStore::kCurrentUser, tournament_->keyPath).ListSubKeyValues(subs);
    for (const CRegStore::CValues& row : subs) {
        auto* e = new CScoreEntry();
        e->keyPath = tournament_->keyPath + CStr("\\") + row.name;
        std::int32_t logLength = 0;
        row.ReadNumber("SCORE_LOG_LEN", logLength);
        row.ReadString("PLAYER_NAME", e->playerName);
        row.ReadStringOfLength("SCORE_LOG", e->log, logLength);
        row.ReadNumber("SCORE_DATE", e->scoreDate);
        std::int32_t score = 0;
        if (row.ReadNumber("SCORE", score)) e->score = static_cast<std::uint32_t>(score);
        // The stored rows are in rank order already: a row goes below its equals, so tied
        // players keep their places from one load to the next. Sought from the bottom, where
        // a stored row belongs, a whole table loads in one pass.
        int at = rows_.Count();
        while (at > 0 && rows_[at - 1]->score < e->score)
            --at;
        rows_.InsertAt(at, e);
    }
    return true;
}

int CTournamentTable::Insert(CScoreEntry* entry) {
    int at = 0;
    while (at < rows_.Count() && rows_[at]->score > entry->score)
        ++at;
    rows_.InsertAt(at, entry);
    return at;
}

CScoreEntry* CTournamentTable::EntryAt(int index) const {
    return index >= 0 && index < rows_.Count() ? rows_[index] : nullptr;
}

bool CTournamentTable::Save() const {
    if (!tournament_) return true;
    // The rows shift as a result goes in: the whole table is one transaction, so a kill
    // leaves the old table or the new one, never a mix of both.
    CRegTransaction transaction;
    const int n = std::min(rows_.Count(), tournament_->maxRecords);
    for (int i = 0; i < n; ++i) {
        const CScoreEntry& e = *rows_[i];
        const CRegStore row(CRegStore::kCurrentUser,
                            tournament_->keyPath + CStr("\\") + CStr(static_cast<std::int32_t>(i)));
        row.WriteString(CStr("PLAYER_NAME"), e.playerName);
        row.WriteNumber(CStr("SCORE_DATE"), e.scoreDate);
        row.WriteNumber(CStr("SCORE"), static_cast<std::int32_t>(e.score));
        row.WriteNumber(CStr("SCORE_LOG_LEN"), e.log.Length());
        row.WriteString(CStr("SCORE_LOG"), e.log);
    }
    return transaction.Commit();
}

bool CTournamentTable::Clear() {
    if (!tournament_) return true;
    CRegTransaction transaction;
    CRegStore(CRegStore::kCurrentUser, tournament_->keyPath).DeleteTree();
    const int cut = tournament_->keyPath.Length() - 1;
    int slash = -1;
    for (int i = cut; i >= 0 && slash < 0; --i)
        if (tournament_->keyPath.At(i) == u'\\') slash = i;
    CTournamentList list;
    list.Load(slash > 0 ? tournament_->keyPath.Left(slash) : CStr());
    list.Store(*tournament_);
    return transaction.Commit();
}
