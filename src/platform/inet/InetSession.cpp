#include "platform/inet/InetSession.h"

#include "platform/inet/CurlLibrary.h"

namespace {

// A wait for the network ends sooner when libcurl has a timer due, or when Wake comes.
constexpr int kLongestWaitMs = 5000;

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

}  // namespace

CInetSession::CInetSession(const std::string& agent, const std::atomic<bool>& cancel)
    : agent_(agent), cancel_(cancel) {
    if (const CCurlLibrary* curl = CCurlLibrary::Get()) multi_ = curl->multiInit();
}

bool CInetSession::LibraryLoaded() {
    return CCurlLibrary::Get() != nullptr;
}

CInetSession::~CInetSession() {
    if (multi_) CCurlLibrary::Loaded().multiCleanup(Multi(multi_));
}

void CInetSession::Wake() {
    if (multi_) CCurlLibrary::Loaded().multiWakeup(Multi(multi_));
}

int CInetSession::Run(void* easy) {
    if (!multi_ || cancel_.load()) return CURLE_ABORTED_BY_CALLBACK;
    const CCurlLibrary& curl = CCurlLibrary::Loaded();
    CURLM* multi = Multi(multi_);
    auto* handle = static_cast<CURL*>(easy);
    if (curl.multiAddHandle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
    int result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    bool done = false;
    while (!done && !cancel_.load()) {
        if (curl.multiPerform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        // A wake from Abort ends this wait at once; otherwise the socket or a timer of
        // libcurl's ends it.
        if (!done && running) curl.multiPoll(multi, nullptr, 0, kLongestWaitMs, nullptr);
        if (!done && !running) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    if (cancel_.load()) result = CURLE_ABORTED_BY_CALLBACK;
    curl.multiRemoveHandle(multi, handle);
    return result;
}
