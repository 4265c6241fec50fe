#pragma once
// Plays a script on a thread of its own. Its events enter the window's own queue, as the
// player's would. With fast set the clock is virtual and held by the script: a wait lets that
// much program time pass, and every command waits until the program has done all it can up
// to the present moment, so the same script gives the same run every time.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/AutoResetEvent.h"
#include "platform/os/Script.h"
#include "platform/os/Thread.h"
#include "platform/os/Window.h"

class CGapiDisplay;

class CScriptRunner {
public:
    CScriptRunner(std::vector<ScriptCommand> commands, bool fast);
    ~CScriptRunner() { Stop(); }

    // ended tells the script that the program is winding down without it.
    void Start(CGapiDisplay& display, std::function<bool()> ended);
    void Stop();  // ends the script early and waits for its thread
    // How many shots could not be written; the run then ends with a failure status.
    int FailedShots() const { return failedShots_; }

private:
    void Run();
    void Settle();  // until the program has caught up with the script
    void Sync();    // until the window thread has taken every event pushed so far
    void PushButton(bool down, int x, int y);
    void PushMotion(int x, int y);
    void PushKey(bool down, std::int32_t key, bool shift);
    void PushText(const std::string& text);
    void PushWindowEvent(std::int32_t windowEvent);
    void Shoot(const ScriptCommand& c);
    bool Ending() const { return stop_ || (ended_ && ended_()); }

    std::vector<ScriptCommand> commands_;
    bool fast_;
    CGapiDisplay* display_ = nullptr;
    std::function<bool()> ended_;
    CThread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> failedShots_{0};
    std::uint64_t limitMicros_ = 0;
    bool buttonDown_ = false;
    // Set by the window thread when it reaches a sync; lives as long as any message naming it.
    CAutoResetEvent synced_;
};
