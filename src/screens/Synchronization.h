#pragma once
// The one moment the game goes online. Run (primary thread) starts the flow on a worker and
// waits for it at most two minutes of program time; then it aborts the worker's link, which
// makes the pending request fail, and waits for the worker to end. The worker logs in, sends
// every waiting result, drops the tournaments it handled, fetches the list again and refills
// every table, showing each step in a status box on the scene, which it draws itself while the
// primary thread waits. The password lives only in the running flow's login prefix.
// While a request is out the worker lets the scene go, so the window never waits for the
// network; a tap on Cancel or Escape aborts the run at once, and nothing else given during a
// request is kept for later.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/GrowArray.h"
#include "base/Str.h"
#include "stores/Tournament.h"

class CHttpLink;
class CScene;
class CTextSprite;
class CRectSprite;

enum class SyncEnd {
    kKeepLogin,      // the time-out took the link before a step: the login screen stays
    kBackToChooser,  // a complete run or an error: the chooser is rebuilt from the store
};

// Where the screen shows its Cancel button during a run.
struct CancelArea {
    int x;
    int y;
    int width;
    int height;
};

class CSynchronization {
public:
    static constexpr std::uint32_t kTimeoutMs = 120000;
    static constexpr int kHungRequestMs = 10000;

    // On the virtual clock: how long a request may hang in real time before program time runs
    // on, so that the time-out can come. Set before the first synchronisation.
    static void SetHungRequestMs(int ms);

    CSynchronization(CScene& scene, CancelArea cancel) : scene_(scene), cancelArea_(cancel) {}
    CSynchronization(const CSynchronization&) = delete;
    CSynchronization& operator=(const CSynchronization&) = delete;

    // Primary thread; returns when the worker has ended. Empty fields start nothing.
    SyncEnd Run(const CStr& user, const CStr& password);

private:
    SyncEnd Flow(const CStr& user, const CStr& password);  // worker thread
    SyncEnd Steps(const CStr& prefix);
    SyncEnd TimedOut();
    SyncEnd Failed(const CStr& message);  // an error message, then back to the chooser
    // Stores the listed tournaments the store does not hold, as this account's.
    void StoreNew(CGrowArray<CTournament>& received, const CStr& alias);
    // Whether the tournament's results were played under this account.
    bool IsOwn(const CTournament& t, bool sameUser, const CStr& alias) const;
    bool SendResults(const CStr& prefix, const CStr& alias);
    // A result too late for the server stays in the tournament's table, not counted.
    void KeepExpired(const CTournament& t);
    void RemoveHandled();  // the new list has come whole
    void KeepHandled();    // it has not: they stay, their answered results waiting no more
    bool RefillTables(const CStr& prefix);
    bool IsKept(std::int32_t id) const;
    // A protocol command on the worker's link; result 3 without a request once the time-out
    // has taken the link.
    template <typename Command>
    int Call(Command command);
    void Status(const CStr& text);
    void Show(const CStr& text);  // even after a cancel
    void Hold(int milliseconds);
    void RemoveStatus();
    bool LinkTaken();
    void DropLink();   // clears the link field, then deletes the link
    void AbortLink();  // any thread
    // The window thread, as each event is queued: Cancel aborts the run; whatever else comes
    // while a request is out is dropped.
    bool FilterInput(int type, int x, int y);
    bool Cancelled() const { return cancelled_; }
    std::uint32_t RequestMs() const;  // program time spent waiting for replies so far

    CScene& scene_;
    const CancelArea cancelArea_;
    CRectSprite* statusBox_ = nullptr;
    CTextSprite* statusText_ = nullptr;
    CHttpLink* ownLink_ = nullptr;  // the worker's; only the worker deletes it
    CStr user_;                     // stored as the user alias after a complete run
    // Tournaments holding another player's waiting result: neither sent, removed nor refilled.
    std::vector<std::int32_t> kept_;
    // Tournaments whose result the server answered in this run, in order.
    std::vector<std::int32_t> handled_;

    // Shared between the two threads.
    std::mutex lock_;
    CHttpLink* link_ = nullptr;  // the link the primary thread may abort; guarded by lock_
    bool finished_ = false;      // guarded by lock_
    std::atomic<std::uint32_t> requestsStarted_{0};
    std::atomic<bool> inRequest_{false};
    std::atomic<std::uint32_t> requestStart_{0};  // tick at which the pending request began
    std::atomic<std::uint32_t> requestMs_{0};     // in the requests that have ended
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> holding_{false};  // a message is held and may be ended by a tap
};
