#pragma once
// One transaction on a connection: BEGIN IMMEDIATE for writes (so two writers never deadlock on an
// upgrade), BEGIN for reads; rolled back when the scope is left without Commit.

#include "store/SqliteConnection.h"

class CSqliteTransaction {
public:
    CSqliteTransaction(CSqliteConnection& db, bool write);
    ~CSqliteTransaction();
    void Commit();

private:
    CSqliteConnection& db_;
    bool open_ = true;
};
