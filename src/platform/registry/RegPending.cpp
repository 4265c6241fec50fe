/*
 * Keeps writes in memory until the store's file has them, and replays them over what was read from
 * that file. Writes gather in the open batch; CloseBatch numbers and queues it, Next copies out
 * the first queued batch above the written mark, and Written raises that mark. Batches at or below
 * the mark are still replayed until Prune removes them. The replay runs from the oldest write to
 * the newest, so a later write wins. One mutex guards this state, because the store's calls and
 * the writer's thread both use it.
 */
#include "platform/registry/RegPending.h"

#include <algorithm>

#include "platform/registry/RegName.h"

namespace {

// Whether the first path is the second or one of its parents.
bool Within(const std::vector<std::string>& outer, const std::vector<std::string>& path) {
    // An empty outer path is the root and lies above each path; a longer one cannot be a parent.
    if (outer.size() > path.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (!RegSameName(outer[i], path[i])) return false;
    return true;
}

bool Same(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && Within(a, b);
}

// The write's path lies below path: the name of path's sub-key it lies in, else null.
const std::string* ChildOn(const std::vector<std::string>& path, const RegWrite& write) {
    // For path A and a write to A\B\C this gives B. The pointer goes into the write itself and is
    // good only as long as the write is.
    return write.path.size() > path.size() && Within(path, write.path) ? &write.path[path.size()]
                                                                       : nullptr;
}

// Setting a value also makes its key and the parents, as MakeKey does in the file, so both kinds
// count.
bool Makes(const RegWrite& write) {
    return write.kind == RegWrite::Kind::kSet || write.kind == RegWrite::Kind::kCreateKey;
}

// A tree delete reaches path from itself or a parent; a key delete takes just the key it names.
bool Removes(const RegWrite& write, const std::vector<std::string>& path) {
    return (write.kind == RegWrite::Kind::kDeleteTree && Within(write.path, path)) ||
           (write.kind == RegWrite::Kind::kDeleteKey && Same(write.path, path));
}

// A value set again keeps its place and its first spelling, as the upsert on the vals table does.
void SetIn(std::vector<CRegistry::Value>& values, const RegWrite& write) {
    for (CRegistry::Value& v : values) {
        if (RegSameName(v.name, write.name)) {
            v.type = write.type;
            v.data = write.data;
            return;
        }
    }
    values.push_back({write.name, write.type, write.data});
}

}  // namespace

void CRegPending::Add(RegWrite write) {
    std::lock_guard<std::mutex> guard(lock_);
    open_.push_back(std::move(write));
}

bool CRegPending::CloseBatch() {
    std::lock_guard<std::mutex> guard(lock_);
    if (open_.empty()) return false;
    closed_.push_back({nextSequence_++, std::move(open_)});
    // A moved-from vector has no promised content, so it is emptied before the next Add.
    open_.clear();
    return true;
}

void CRegPending::DropBatch() {
    std::lock_guard<std::mutex> guard(lock_);
    open_.clear();
}

void CRegPending::Prune() {
    std::lock_guard<std::mutex> guard(lock_);
    // Sequences rise along the queue, so the loop may stop at the first one above the mark: with
    // written_ at 3, batches 2 and 3 go and 4 stays.
    while (!closed_.empty() && closed_.front().sequence <= written_)
        closed_.pop_front();
}

bool CRegPending::FirstInLine(Batch& writes) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (open_.empty()) return false;
    for (const Closed& batch : closed_)
        if (batch.sequence > written_) return false;
    // A copy: the open batch stays until the caller knows whether the file took it, then drops or
    // closes it.
    writes = open_;
    return true;
}

bool CRegPending::Idle() const {
    return Waiting() == 0;
}

std::size_t CRegPending::Waiting() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t waiting = open_.empty() ? 0 : 1;
    for (const Closed& batch : closed_)
        if (batch.sequence > written_) ++waiting;
    return waiting;
}

template <typename Visit>
void CRegPending::ForEach(Visit visit) const {
    // The mutex is held while visit runs and is not recursive, so a visitor must not call back
    // into this class.
    std::lock_guard<std::mutex> guard(lock_);
    for (const Closed& batch : closed_)
        for (const RegWrite& write : batch.writes)
            visit(write);
    for (const RegWrite& write : open_)
        visit(write);
}

void CRegPending::OverValue(const std::vector<std::string>& path, const std::string& name,
                            bool& exists, bool& found, RegType& type,
                            std::vector<unsigned char>& data) const {
    ForEach([&](const RegWrite& write) {
        if (Removes(write, path)) {
            exists = found = false;
        } else if (Makes(write) && Within(path, write.path)) {
            // A write at or below path proves that the key is there, but only a set on this very
            // key and name finds the value.
            exists = true;
            if (write.kind == RegWrite::Kind::kSet && Same(path, write.path) &&
                RegSameName(name, write.name)) {
                found = true;
                type = write.type;
                data = write.data;
            }
        }
    });
}

void CRegPending::OverKey(const std::vector<std::string>& path, bool& exists) const {
    ForEach([&](const RegWrite& write) {
        if (Removes(write, path)) {
            exists = false;
        } else if (Makes(write) && Within(path, write.path)) {
            exists = true;
        }
    });
}

void CRegPending::OverSubKeys(const std::vector<std::string>& path, bool& exists,
                              std::vector<std::string>& names) const {
    ForEach([&](const RegWrite& write) {
        const std::string* child = ChildOn(path, write);
        auto at = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return child && RegSameName(n, *child);
        });
        if (Removes(write, path)) {
            exists = false;
            names.clear();
        } else if (child && write.path.size() == path.size() + 1 && !Makes(write)) {
            if (at != names.end()) names.erase(at);  // the sub-key itself goes
        } else if (Makes(write) && Within(path, write.path)) {
            exists = true;
            // A write to A\B\C also puts B into the list of A. New names go to the end, where a
            // new key's higher id would put them.
            if (child && at == names.end()) names.push_back(*child);
        }
    });
}

void CRegPending::OverValues(const std::vector<std::string>& path, bool& exists,
                             std::vector<CRegistry::Value>& values) const {
    ForEach([&](const RegWrite& write) {
        if (Removes(write, path)) {
            exists = false;
            values.clear();
        } else if (Makes(write) && Within(path, write.path)) {
            exists = true;
            if (write.kind == RegWrite::Kind::kSet && Same(path, write.path)) SetIn(values, write);
        }
    });
}

void CRegPending::OverSubKeyValues(const std::vector<std::string>& path, bool& exists,
                                   std::vector<CRegistry::SubKey>& subKeys) const {
    ForEach([&](const RegWrite& write) {
        const std::string* child = ChildOn(path, write);
        auto at = std::find_if(subKeys.begin(), subKeys.end(), [&](const CRegistry::SubKey& s) {
            return child && RegSameName(s.name, *child);
        });
        const bool onChild = child && write.path.size() == path.size() + 1;
        if (Removes(write, path)) {
            exists = false;
            subKeys.clear();
        } else if (onChild && !Makes(write)) {
            // Deletes deeper than the direct child fall through all branches, since they change
            // neither the child nor its values.
            if (at != subKeys.end()) subKeys.erase(at);
        } else if (Makes(write) && Within(path, write.path)) {
            exists = true;
            if (!child) return;
            // insert may move the elements, so the iterator is taken anew from its result.
            if (at == subKeys.end()) at = subKeys.insert(subKeys.end(), {*child, {}});
            // A set deeper down makes the sub-key appear, but its value belongs to a key below and
            // is not listed here.
            if (onChild && write.kind == RegWrite::Kind::kSet) SetIn(at->values, write);
        }
    });
}

bool CRegPending::Next(std::uint64_t& sequence, Batch& batch) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Closed& closed : closed_) {
        if (closed.sequence > written_) {
            sequence = closed.sequence;
            // Copied so that the writer can work without this lock; the batch stays queued and
            // readable meanwhile.
            batch = closed.writes;
            return true;
        }
    }
    return false;
}

void CRegPending::Written(std::uint64_t sequence) {
    std::lock_guard<std::mutex> guard(lock_);
    written_ = std::max(written_, sequence);
}

std::size_t CRegPending::Abandon() {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t writes = 0;
    // Batches at or below the mark are in the file already and do not count as dropped.
    for (const Closed& batch : closed_)
        if (batch.sequence > written_) writes += batch.writes.size();
    closed_.clear();
    open_.clear();
    return writes;
}
