// The SQLite store with many request threads writing at once on a slow disk: each write waits
// for those before it as long as they take, and none gives up on the file's lock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "store/SqliteStore.h"

namespace {

// The file system's methods for one kind of file (the database, its WAL), and a slow copy.
struct FileKind {
    const sqlite3_io_methods* own = nullptr;
    sqlite3_io_methods slow{};
};

// While it lives, the files SQLite opens are on a disk whose every flush first waits syncMs:
// the default file system's own methods, but for xSync.
class CSlowDisk {
public:
    CSlowDisk() {
        disk_ = sqlite3_vfs_find(nullptr);
        vfs_ = *disk_;
        vfs_.zName = "frothex-slow-disk";
        vfs_.xOpen = Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CSlowDisk() { sqlite3_vfs_unregister(&vfs_); }

    static inline std::atomic<int> syncMs{0};

private:
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        const int rc = disk_->xOpen(disk_, name, file, flags, out);
        if (rc != SQLITE_OK || !file->pMethods) return rc;
        std::lock_guard<std::mutex> lock(mutex_);
        for (FileKind& k : kinds_) {
            if (!k.own) {
                k.own = file->pMethods;
                k.slow = *k.own;
                k.slow.xSync = Sync;
            }
            if (k.own == file->pMethods) {
                file->pMethods = &k.slow;
                break;
            }
        }
        return rc;
    }
    static int Sync(sqlite3_file* file, int flags) {
        std::this_thread::sleep_for(std::chrono::milliseconds(syncMs.load()));
        for (const FileKind& k : kinds_)
            if (file->pMethods == &k.slow) return k.own->xSync(file, flags);
        return SQLITE_IOERR_FSYNC;
    }

    static inline sqlite3_vfs* disk_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline std::mutex mutex_;
    static inline FileKind kinds_[4];
};

}  // namespace

TEST(SqliteStore, WritersQueuedBehindSlowFlushesAllLand) {
    // Together the flushes take longer than the store's busy time-out of 5 s.
    constexpr int kWriters = 16;
    constexpr int kSyncMs = 450;
    CSlowDisk disk;
    TempDir dir;
    CSqliteStore store(dir.Path() + "/server.sqlite3");
    const std::int64_t tour = store.AddTournament("Cup", 0, 2000000000, 1, 0);
    std::vector<std::int64_t> accounts;
    for (int w = 0; w < kWriters; ++w) {
        const std::string name = "p" + std::to_string(w);
        ASSERT_EQ(store.AddAccount(name, "-", "P" + std::to_string(w)), StoreOutcome::kDone);
        accounts.push_back(store.FindAccount(name)->id);
    }

    CSlowDisk::syncMs = kSyncMs;
    std::atomic<int> ready{0};
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            ready++;
            while (ready < kWriters)
                std::this_thread::yield();
            ResultClaim claim;
            claim.tournamentId = tour;
            claim.accountId = accounts[w];
            claim.score = static_cast<std::uint32_t>(1000 + w);
            try {
                store.KeepBest(claim);
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(mutex);
                errors.push_back(e.what());
            }
        });
    for (auto& t : writers)
        t.join();
    CSlowDisk::syncMs = 0;
    EXPECT_TRUE(errors.empty()) << errors.size() << " writes failed, the first: " << errors[0];

    const auto rows = store.Table(tour);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), static_cast<std::size_t>(kWriters));
}
