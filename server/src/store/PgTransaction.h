#pragma once
// One transaction on a PostgreSQL connection, rolled back when the scope is left without Commit
// (unless the connection is gone, which ends it anyway).

class CPgConnection;

class CPgTransaction {
public:
    explicit CPgTransaction(CPgConnection& db);
    ~CPgTransaction();
    CPgTransaction(const CPgTransaction&) = delete;
    CPgTransaction& operator=(const CPgTransaction&) = delete;
    void Commit();

private:
    CPgConnection& db_;
    bool open_ = true;
};
