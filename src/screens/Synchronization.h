#pragma once
// The one moment the game goes online. Run (primary thread) starts the flow on a worker and
// waits for it at most two minutes of program time; then it aborts the worker's link, which
// makes the pending request fail, and waits for the worker to end. The worker logs in, sends
// every waiting result, drops the tournaments it handled, fetches the list again and refills
// every table, showing each step in a status box on the scene, which it draws itself while the
// primary thread waits. The password lives only in the running flow's login prefix.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/Str.h"

class CHttpLink;
class CScene;
class CTextSprite;
class CRectSprite;

enum class SyncEnd {
    kKeepLogin,      // the time-out took the link before a step: the login screen stays
    kBackToChooser,  // a complete run or an error: the chooser is rebuilt from the store
};

class CSynchronization {
public:
    static constexpr std::uint32_t kTimeoutMs = 120000;
    static constexpr int kHungRequestMs = 10000;

    // On the virtual clock: how long a request may hang in real time before program time runs
    // on, so that the time-out can come. Set before the first synchronisation.
    static void SetHungRequestMs(int ms);

    explicit CSynchronization(CScene& scene) : scene_(scene) {}
    CSynchronization(const CSynchronization&) = delete;
    CSynchronization& operator=(const CSynchronization&) = delete;

    // Primary thread; returns when the worker has ended. Empty fields start nothing.
    SyncEnd Run(const CStr& user, const CStr& password);

private:
    SyncEnd Flow(const CStr& user, const CStr& password);  // worker thread
    SyncEnd Steps(const CStr& prefix);
    SyncEnd TimedOut();
    bool SendResults(const CStr& prefix, const CStr& alias);
    bool RefillTables(const CStr& prefix);
    bool IsKept(std::int32_t id) const;
    // A protocol command on the worker's link; result 3 without a request once the time-out
    // has taken the link.
    template <typename Command>
    int Call(Command command);
    void Status(const CStr& text);
    void Hold(int milliseconds);
    void RemoveStatus();
    bool LinkTaken();
    void DropLink();   // clears the link field, then deletes the link
    void AbortLink();  // primary thread

    CScene& scene_;
    CRectSprite* statusBox_ = nullptr;
    CTextSprite* statusText_ = nullptr;
    CHttpLink* ownLink_ = nullptr;  // the worker's; only the worker deletes it
    CStr user_;                     // stored as the user alias after a complete run
    // Tournaments holding another player's waiting result: neither sent, removed nor refilled.
    std::vector<std::int32_t> kept_;

    // Shared between the two threads.
    std::mutex lock_;
    CHttpLink* link_ = nullptr;  // the link the primary thread may abort; guarded by lock_
    bool finished_ = false;      // guarded by lock_
    std::atomic<std::uint32_t> requestsStarted_{0};
    std::atomic<bool> inRequest_{false};
};
