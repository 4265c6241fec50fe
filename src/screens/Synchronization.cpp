#include "screens/Synchronization.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/FrameHost.h"
#include "engine/RectSprite.h"
#include "engine/Scene.h"
#include "engine/TextSprite.h"
#include "game/Layers.h"
#include "online/GamePort.h"
#include "online/GameServer.h"
#include "online/HttpLink.h"
#include "platform/os/AutoResetEvent.h"
#include "platform/os/Clock.h"
#include "platform/os/Thread.h"
#include "platform/resources/ResourceIds.h"
#include "screens/Screen.h"
#include "stores/RegStore.h"
#include "stores/TournamentList.h"

namespace {

constexpr int kProgressMs = 1000;
constexpr int kErrorMs = 3000;
constexpr int kPollMs = 5;
constexpr int kStatusTextWidth = 268;  // inside the status box
// On the virtual clock a reply takes no program time, so the same script gives the same run.
// A request that has hung this long in real time lets program time run on, so the time-out
// can come; a reply over the loopback is far quicker.
std::atomic<int> gHungRequestPolls{CSynchronization::kHungRequestMs / kPollMs};
constexpr std::uint32_t kHungRequestStepMs = 500;

const char16_t* LoginError(int result) {
    switch (result) {
        case kProtocolLoginFailed:
            return u"ERROR: Login FAILED!";
        case kProtocolUserLocked:
            return u"ERROR: User is LOCKED!";
        default:
            return u"ERROR: Can't send request!";
    }
}

CStr ListError(int result) {
    // A long server name is cut so that the message stays inside the status box.
    if (result == kProtocolNoAlias)
        return FitText(CStr("ERROR: Check Game Alias at "), GameServerHostName(), CStr("!"),
                       kStatusTextWidth);
    return CStr(LoginError(result));
}

// The message of a sent result, and whether the tournament counts as handled.
bool SentMessage(int result, std::int32_t id, CStr& message) {
    const CStr tournament = CStr("Tournament: ") + CStr(id);
    switch (result) {
        case kProtocolOk:
            message = tournament + CStr(" has been sent!");
            return true;
        case kProtocolExpired:
            message = CStr("ERROR: ") + tournament + CStr(" is EXPIRED!");
            return true;
        case kProtocolInvalid:
            message = CStr("ERROR: ") + tournament + CStr(" is INVALID!");
            return true;
        case kProtocolUnavailable:
            message = CStr("ERROR: ") + tournament + CStr(" is UNAVAILABLE!");
            return true;
        default:
            message = CStr(LoginError(result));
            return false;
    }
}

bool Quitting() {
    CFrameHost* frame = CFrameHost::Current();
    return frame && frame->IsQuitting();
}

}  // namespace

void CSynchronization::SetHungRequestMs(int ms) {
    gHungRequestPolls = std::max(ms, kPollMs) / kPollMs;
}

SyncEnd CSynchronization::Run(const CStr& user, const CStr& password) {
    if (user.IsEmpty() || password.IsEmpty()) return SyncEnd::kKeepLogin;
    {
        std::lock_guard<std::mutex> guard(lock_);
        finished_ = false;
    }
    SyncEnd end = SyncEnd::kKeepLogin;
    CAutoResetEvent done;
    CThread worker;
    if (!worker.Start("synchronization", [&] {
            end = Flow(user, password);
            done.Set();
        }))
        return SyncEnd::kKeepLogin;

    const std::uint32_t start = CClock::TickCount();
    bool aborted = false;
    std::uint32_t watchedRequest = 0;
    int pollsInRequest = 0;
    while (!done.Wait(kPollMs)) {
        const std::uint32_t waited = CClock::TickCount() - start;
        // A closed window ends the run as the time-out does, so the program can end soon.
        if (!aborted && (waited >= kTimeoutMs || Quitting())) {
            AbortLink();
            aborted = true;
        }
        // On real time the clock runs by itself; only a virtual one needs moving on.
        if (aborted || !inRequest_ || !CClock::IsVirtual()) {
            pollsInRequest = 0;
            continue;
        }
        if (requestsStarted_ != watchedRequest) {
            watchedRequest = requestsStarted_;
            pollsInRequest = 0;
        }
        if (++pollsInRequest > gHungRequestPolls)
            CClock::Sleep(std::min(kHungRequestStepMs, kTimeoutMs - waited));
    }
    worker.Join();
    {
        std::lock_guard<std::mutex> guard(lock_);
        finished_ = false;
    }
    return end;
}

void CSynchronization::AbortLink() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!finished_ && link_) {
        link_->Abort();
        link_ = nullptr;
    }
}

bool CSynchronization::LinkTaken() {
    std::lock_guard<std::mutex> guard(lock_);
    return link_ == nullptr;
}

void CSynchronization::DropLink() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        link_ = nullptr;
    }
    delete ownLink_;
    ownLink_ = nullptr;
}

template <typename Command>
int CSynchronization::Call(Command command) {
    if (LinkTaken()) return kProtocolFailed;
    ++requestsStarted_;
    inRequest_ = true;
    const int result = command(*ownLink_);
    inRequest_ = false;
    return result;
}

void CSynchronization::Status(const CStr& text) {
    if (!statusBox_) {
        statusBox_ = new CRectSprite(20, 80, kLayerOverlay, 280, 80, RGB(0, 0, 0), true, false);
        statusBox_->SetAlpha(255);
        statusBox_->SetFrame(true, RGB(250, 190, 80));
        scene_.AddSprite(statusBox_);
        statusText_ = new CTextSprite(text, 160, 120, kLayerOverlay + 1, true, false, -1);
        statusText_->SetFont(gShared.mainFont);
        statusText_->SetAnchor(kAnchorCentre, kAnchorCentre);
        scene_.AddSprite(statusText_);
        return;
    }
    statusText_->SetText(text);
}

void CSynchronization::Hold(int milliseconds) {
    // A closed window does not wait for the messages. No key pressed meanwhile acts later.
    if (!Quitting()) scene_.Wait(milliseconds, WaitOptions().StopOnTap());
}

void CSynchronization::RemoveStatus() {
    if (statusText_) scene_.RemoveSprite(statusText_);
    if (statusBox_) scene_.RemoveSprite(statusBox_);
    statusText_ = nullptr;
    statusBox_ = nullptr;
}

SyncEnd CSynchronization::Flow(const CStr& user, const CStr& password) {
    user_ = user;
    const CStr prefix = LoginPrefix(user, password);
    Status(CStr("Connecting..."));
    Hold(kProgressMs);

    ownLink_ = new CHttpLink();
    {
        std::lock_guard<std::mutex> guard(lock_);
        link_ = ownLink_;
    }
    SyncEnd end = SyncEnd::kBackToChooser;
    if (!ownLink_->OpenFromResource(kStringGameServer, CStr(kGamePortObject),
                                    CStr(kGamePortHeaders), CStr(kGamePortVerb))) {
        DropLink();
        // A missing library is the player's system, not the server: say which.
        Status(CStr(CHttpLink::CanGoOnline() ? "ERROR: Can't open connection!"
                                             : "ERROR: libcurl is missing!"));
        Hold(kErrorMs);
    } else {
        end = Steps(prefix);
        DropLink();
    }
    RemoveStatus();
    return end;
}

SyncEnd CSynchronization::TimedOut() {
    Status(CStr("ERROR: TimeOUT!"));
    Hold(kErrorMs);
    return SyncEnd::kKeepLogin;
}

SyncEnd CSynchronization::Steps(const CStr& prefix) {
    Status(CStr("Sending results..."));
    Hold(kProgressMs);
    if (LinkTaken()) return TimedOut();
    CStr alias;
    int result = Call([&](CHttpLink& link) { return FetchTournamentList(link, prefix, &alias); });
    if (result != kProtocolOk) {
        Status(ListError(result));
        Hold(kErrorMs);
        return SyncEnd::kBackToChooser;
    }
    Status(CStr("Login Passed!"));
    Hold(kProgressMs);

    if (!SendResults(prefix, alias)) return SyncEnd::kBackToChooser;
    if (LinkTaken()) return TimedOut();
    result = Call([&](CHttpLink& link) { return FetchTournamentList(link, prefix); });
    if (result != kProtocolOk) {
        Status(ListError(result));
        Hold(kErrorMs);
        return SyncEnd::kBackToChooser;
    }
    Status(CStr("Tournaments have been received!"));
    Hold(kProgressMs);
    if (LinkTaken()) return TimedOut();

    if (RefillTables(prefix)) {
        Status(CStr("Synchronization has been done!"));
        Hold(kErrorMs);
        CRegStore::ProductKey().WriteString(CStr("USER_ALIAS"), user_);
    }
    DropLink();
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
    return SyncEnd::kBackToChooser;
}

bool CSynchronization::SendResults(const CStr& prefix, const CStr& alias) {
    // The account that synchronised last may have been given another alias since; any other
    // account must not send a result played under someone else's name as its own.
    CStr lastUser;
    const bool sameUser =
        CRegStore::ProductKey().ReadString(CStr("USER_ALIAS"), lastUser) && lastUser == user_;
    kept_.clear();
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    std::vector<std::int32_t> handled;
    bool stopped = false;
    for (int i = 0; i < list.Count() && !stopped; ++i) {
        const CTournament& t = *list.At(i);
        if (t.id == 0) continue;
        if (!sameUser && t.player != alias && HasWaitingResult(t)) {
            kept_.push_back(t.id);
            Status(FitText(CStr("Tournament: ") + CStr(t.id) + CStr(" waits for "), t.player,
                           CStr("!"), kStatusTextWidth));
            Hold(kErrorMs);
            continue;
        }
        const int result =
            Call([&](CHttpLink& link) { return SendTournamentResult(t, link, prefix); });
        CStr message;
        if (SentMessage(result, t.id, message)) {
            handled.push_back(t.id);
            Status(message);
            Hold(result == kProtocolOk ? kProgressMs : kErrorMs);
        } else {
            Status(message);
            Hold(kErrorMs);
            stopped = true;
        }
    }
    // Handled tournaments go even when the loop stopped: their results are not sent twice.
    for (std::int32_t id : handled) {
        for (int i = 0; i < list.Count(); ++i) {
            if (list.At(i)->id == id) {
                list.RemoveAt(i);
                break;
            }
        }
    }
    return !stopped;
}

bool CSynchronization::IsKept(std::int32_t id) const {
    return std::find(kept_.begin(), kept_.end(), id) != kept_.end();
}

bool CSynchronization::RefillTables(const CStr& prefix) {
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    bool failed = false;
    for (int i = 0; i < list.Count(); ++i) {
        const CTournament& t = *list.At(i);
        if (t.id == 0 || IsKept(t.id)) continue;
        const int result =
            Call([&](CHttpLink& link) { return FetchTournamentTable(t, link, prefix); });
        if (result == kProtocolOk) continue;
        Status(CStr(LoginError(result)));
        Hold(kErrorMs);
        failed = true;
        // After the time-out every table left would fail alike: one message says it for all.
        if (LinkTaken()) break;
    }
    return !failed;
}
