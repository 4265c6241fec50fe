#pragma once
// Makes the writes from its construction to Commit one change of the settings store: after a
// crash or a kill at any moment the store holds all of them or none. A transaction made while
// another one is open joins it: the outermost one commits, and a failed write or an inner
// transaction that ends without Commit makes the whole one fail and roll back. It holds the
// store's lock for its life, so other threads' calls wait until it ends; it lives on the
// stack of one thread.

class CRegistry;

class CRegTransaction {
public:
    CRegTransaction();  // on the store of the data directory
    explicit CRegTransaction(CRegistry& registry);
    ~CRegTransaction();  // rolls back unless committed
    CRegTransaction(const CRegTransaction&) = delete;
    CRegTransaction& operator=(const CRegTransaction&) = delete;

    // True when every write since the start is on disk (outermost), or for an inner one, when
    // none has failed so far. A second call returns false.
    bool Commit();

private:
    CRegistry& registry_;
    bool ended_ = false;
};
