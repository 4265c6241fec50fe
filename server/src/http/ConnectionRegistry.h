#pragma once
// Counts the open connections against a cap. A connection waiting for a request (idle between
// requests, or with its header still coming) stands in a line by when it began to wait; when a
// new connection comes at the cap, the one at the front is closed to make room, so the players
// of the moment are served and the oldest idle sockets go. Any thread may call.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

class CWaitingConnection {
public:
    virtual ~CWaitingConnection() = default;
    // Close, because a newer connection needs the room. Any thread may call.
    virtual void Evict() = 0;

private:
    friend class CConnectionRegistry;
    std::optional<std::list<std::weak_ptr<CWaitingConnection>>::iterator> place_;
    bool counted_ = true;  // false once evicted: its room is already given to another
};

class CConnectionRegistry {
public:
    explicit CConnectionRegistry(std::size_t cap) : cap_(cap) {}

    // Counts a new connection in, evicting the longest waiting one at the cap; false when every
    // open connection is busy with a request, and the new one must be refused.
    bool Admit();
    void StartWaiting(const std::shared_ptr<CWaitingConnection>& connection);
    void StopWaiting(CWaitingConnection& connection);
    // The connection is closed: it leaves the line and the count.
    void Closed(CWaitingConnection& connection);
    // Evicts every waiting connection, for a shutdown.
    void EvictAllWaiting();

    std::size_t Open() const;

private:
    void Leave(CWaitingConnection& connection);

    const std::size_t cap_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::list<std::weak_ptr<CWaitingConnection>> waiting_;
};
