#pragma once
// Reads from its construction to its end see one state of the settings store, even while
// another program writes, and each key they find is looked up once: loading a large table in
// one snapshot costs a fraction of reading it value by value. It does not keep writers out.
// It holds the store's lock for its life; it lives on the stack of one thread.

class CRegistry;

class CRegSnapshot {
public:
    CRegSnapshot();  // on the store of the data directory
    ~CRegSnapshot();
    CRegSnapshot(const CRegSnapshot&) = delete;
    CRegSnapshot& operator=(const CRegSnapshot&) = delete;

private:
    CRegistry& registry_;
};
