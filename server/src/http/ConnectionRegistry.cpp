/*
 * Keeps the count of open connections and the waiting line under one mutex. A connection enters
 * the count through Admit, may join and leave the line many times, and leaves the count once, by
 * eviction or through Closed; counted_ prevents a second subtraction, and place_ lets Leave erase
 * it without a search.
 */
#include "http/ConnectionRegistry.h"

#include <vector>

bool CConnectionRegistry::Admit() {
    std::shared_ptr<CWaitingConnection> evicted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_ >= cap_ && !waiting_.empty()) {
            auto oldest = waiting_.front().lock();
            // None when it is being destroyed: its Closed takes it out of the line in a moment.
            if (oldest && oldest->counted_) {
                // The room is given up here, before the socket closes: at a cap of 2 with 2 open,
                // open_ drops to 1 and the newcomer brings it back to 2.
                Leave(*oldest);
                oldest->counted_ = false;
                --open_;
                evicted = std::move(oldest);
            }
        }
        if (open_ >= cap_) return false;
        ++open_;
    }
    // Outside the lock, because dropping the last reference can run a destructor that calls
    // Closed, which takes the same mutex.
    if (evicted) evicted->Evict();
    return true;
}

void CConnectionRegistry::StartWaiting(const std::shared_ptr<CWaitingConnection>& connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    Leave(*connection);
    // An evicted connection that still gets here must not rejoin the line.
    if (!connection->counted_) return;
    connection->place_ = waiting_.insert(waiting_.end(), connection);
}

void CConnectionRegistry::StopWaiting(CWaitingConnection& connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    Leave(connection);
}

void CConnectionRegistry::Closed(CWaitingConnection& connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    Leave(connection);
    if (connection.counted_) --open_;
    connection.counted_ = false;
}

void CConnectionRegistry::EvictAllWaiting() {
    std::vector<std::shared_ptr<CWaitingConnection>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& weak : waiting_)
            if (auto c = weak.lock()) all.push_back(std::move(c));
    }
    for (auto& c : all)
        c->Evict();
}

std::size_t CConnectionRegistry::Open() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

void CConnectionRegistry::Leave(CWaitingConnection& connection) {
    if (!connection.place_) return;
    waiting_.erase(*connection.place_);
    connection.place_.reset();
}
