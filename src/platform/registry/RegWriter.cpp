/*
 * Runs a thread that takes closed batches from the pending list and puts each into the settings
 * file as one transaction. Wake sets a flag and signals the condition; the thread then works
 * through the list in order, marks what went in, and after a failure counts it, sleeps and takes
 * the same batch again. Finish waits on the same condition from another thread. The mutex guards
 * the flags and the failure count and is not held while the file is written.
 */
#include "platform/registry/RegWriter.h"

#include <cstdio>

#include "platform/os/Clock.h"
#include "platform/registry/RegTransaction.h"

namespace {

std::string Joined(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path)
        joined += (joined.empty() ? "" : "\\") + part;
    return joined;
}

}  // namespace

// thread_ is declared last in the class, so the other members are ready when Run starts.
CRegWriter::CRegWriter(const std::string& file, CRegPending& pending)
    : file_(file), pending_(pending), thread_([this] { Run(); }) {}

CRegWriter::~CRegWriter() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // A Put under way ends first; the loop then sees stop_ and leaves.
    thread_.join();
}

void CRegWriter::Wake() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        wake_ = true;
    }
    changed_.notify_all();
}

std::uint64_t CRegWriter::FailedTries() const {
    std::lock_guard<std::mutex> guard(lock_);
    return failed_;
}

bool CRegWriter::Finish(int waitMs) {
    // With waitMs 1000 and kTryWaitMs 100, five more failures are allowed and the sixth ends the
    // wait.
    std::unique_lock<std::mutex> guard(lock_);
    // A try that fails waits kTryWaitMs for the lock, then as long again before the next.
    const std::uint64_t allowed = failed_ + static_cast<std::uint64_t>(waitMs / (2 * kTryWaitMs));
    // The predicate takes the pending list's lock while holding lock_; Run nests them in the same
    // order, so the two cannot deadlock.
    changed_.wait(guard, [&] { return pending_.Waiting() == 0 || failed_ > allowed || stop_; });
    return pending_.Waiting() == 0;
}

bool CRegWriter::Put(const CRegPending::Batch& batch) {
    if (!registry_.IsOpen()) {
        // Set before opening, because TryOpen gives this wait to the new connection.
        registry_.SetBusyWait(kTryWaitMs);
        if (!registry_.OpenAlongside(file_)) return false;
    }
    return Put(registry_, batch);
}

bool CRegWriter::Put(CRegistry& registry, const CRegPending::Batch& batch) {
    CRegTransaction transaction(registry);
    for (const RegWrite& write : batch) {
        const std::string path = Joined(write.path);
        switch (write.kind) {
            case RegWrite::Kind::kSet:
                // The result is not needed here: a failed set marks the open transaction as
                // failed, and Commit then returns false.
                registry.SetValue(path, write.name, write.type, write.data);
                break;
            case RegWrite::Kind::kCreateKey:
                registry.CreateKey(path);
                break;
            // Gone already (another program's doing): what was asked for is so.
            case RegWrite::Kind::kDeleteKey:
                if (registry.KeyExists(path)) registry.DeleteKey(path);
                break;
            case RegWrite::Kind::kDeleteTree:
                if (registry.KeyExists(path)) registry.DeleteTree(path);
                break;
        }
    }
    return transaction.Commit();
}

void CRegWriter::Run() {
    std::uint64_t sequence = 0;
    CRegPending::Batch batch;
    bool told = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Asking Next here too catches a batch closed before this wait began. The loop below
            // fetches it again.
            changed_.wait(guard, [&] { return stop_ || wake_ || pending_.Next(sequence, batch); });
            if (stop_) break;
            wake_ = false;
        }
        while (pending_.Next(sequence, batch)) {
            const bool put = Put(batch);
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (put) {
                    // Marked under lock_, so Finish cannot test its condition, miss this change
                    // and then sleep through the notify.
                    pending_.Written(sequence);
                } else {
                    ++failed_;
                }
                if (stop_) break;
            }
            changed_.notify_all();
            if (put) {
                if (told)
                    std::fprintf(stderr, "frothex: the settings file %s takes the changes again\n",
                                 file_.c_str());
                told = false;
                continue;
            }
            if (!told)
                std::fprintf(stderr,
                             "frothex: the settings file %s does not take the changes now (%s); "
                             "they wait for it\n",
                             file_.c_str(),
                             registry_.OpenNotice().empty() ? "another program holds it"
                                                            : registry_.OpenNotice().c_str());
            // One message for each stretch of trouble, however many tries fail in it.
            told = true;
            // A file that fails at once (not one that is waited for) is not hammered.
            CClock::RealSleep(kTryWaitMs);
        }
    }
    changed_.notify_all();
}
