#pragma once
// The writes the store has taken but not yet put into its file, in the order they were made,
// grouped as their transactions grouped them. The store's callers read through them: each read
// of the file is laid over with every write still pending, so a screen sees what it wrote at
// once, however long the file stays busy. A write already in the file may be laid over again:
// setting a value and deleting a tree give the same result twice.
// The store's calls (under the store's lock) add, close and read; the writer's thread takes
// the closed batches in order and tells which it has put into the file.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

enum class RegWriteKind : int { kSet, kCreateKey, kDeleteKey, kDeleteTree };

struct RegWrite {
    using Kind = RegWriteKind;
    Kind kind = Kind::kSet;
    std::vector<std::string> path;  // the key's names from the root
    std::string name;               // the value's, for kSet
    RegType type = RegType::kNumber;
    std::vector<unsigned char> data;
};

class CRegPending {
public:
    using Batch = std::vector<RegWrite>;

    // The store's side.
    void Add(RegWrite write);  // to the open batch
    // Hands the open batch to the writer; false when it was empty.
    bool CloseBatch();
    void DropBatch();  // the open transaction failed: its writes never happened
    // Forgets the batches the writer has put into the file. Only between two reads that must
    // agree, never inside a snapshot: a read that began before a batch went in still needs it.
    void Prune();
    bool Idle() const;  // nothing open, nothing waiting
    // The open batch's writes when no closed batch still waits for the file: they may go in
    // now, ahead of nothing. False when there are none or others are first.
    bool FirstInLine(Batch& writes) const;
    std::size_t Waiting() const;  // closed batches not yet in the file

    // Lays the writes over what the file gave. exists says whether the key is there.
    void OverValue(const std::vector<std::string>& path, const std::string& name, bool& exists,
                   bool& found, RegType& type, std::vector<unsigned char>& data) const;
    void OverKey(const std::vector<std::string>& path, bool& exists) const;
    void OverSubKeys(const std::vector<std::string>& path, bool& exists,
                     std::vector<std::string>& names) const;
    void OverValues(const std::vector<std::string>& path, bool& exists,
                    std::vector<CRegistry::Value>& values) const;
    void OverSubKeyValues(const std::vector<std::string>& path, bool& exists,
                          std::vector<CRegistry::SubKey>& subKeys) const;

    // The writer's side: the first closed batch not yet in the file, or false when none is.
    bool Next(std::uint64_t& sequence, Batch& batch) const;
    void Written(std::uint64_t sequence);  // that batch is in the file
    // Drops every batch still waiting and returns how many writes they held.
    std::size_t Abandon();

private:
    struct Closed {
        std::uint64_t sequence;
        Batch writes;
    };
    template <typename Visit>
    void ForEach(Visit visit) const;

    mutable std::mutex lock_;
    std::deque<Closed> closed_;
    Batch open_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t written_ = 0;  // the last sequence in the file
};
