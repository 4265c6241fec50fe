#pragma once
// The thread that puts the store's pending writes into its file, batch by batch in the order
// they were made, on a connection of its own: while another program holds the file, it is this
// thread that waits, not the caller's. A batch the file does not take is tried again until it
// goes in or the writer is stopped.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/registry/RegPending.h"

class CRegWriter {
public:
    // How long one try waits for another program's lock before the writer looks around.
    static constexpr int kTryWaitMs = 100;

    CRegWriter(const std::string& file, CRegPending& pending);
    ~CRegWriter();  // stops at once; what is still waiting stays waiting
    CRegWriter(const CRegWriter&) = delete;
    CRegWriter& operator=(const CRegWriter&) = delete;

    void Wake();  // a batch was closed
    // Waits until nothing is waiting, or until the tries that failed since the call add up to
    // about waitMs; true when everything went in.
    bool Finish(int waitMs);
    // How many writes the writer has tried in vain, since it started.
    std::uint64_t FailedTries() const;
    // Puts the batch into the store's file in one transaction; false when the file did not
    // take it (nothing of it is then there). Writes that are so already count as done.
    static bool Put(CRegistry& registry, const CRegPending::Batch& batch);

private:
    void Run();
    bool Put(const CRegPending::Batch& batch);  // on the writer's connection, opened if need be

    std::string file_;
    CRegPending& pending_;
    CRegistry registry_;  // the writer's own connection, used on its thread only
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool wake_ = false;
    std::uint64_t failed_ = 0;
    std::thread thread_;
};
