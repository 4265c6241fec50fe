#include "platform/inet/InetSession.h"

#include <curl/curl.h>

#include <mutex>

namespace {

std::once_flag gCurlReady;

// A wait for the network ends sooner when libcurl has a timer due, or when Wake comes.
constexpr int kLongestWaitMs = 5000;

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

}  // namespace

CInetSession::CInetSession(const std::string& agent, const std::atomic<bool>& cancel)
    : agent_(agent), cancel_(cancel) {
    std::call_once(gCurlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

CInetSession::~CInetSession() {
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

void CInetSession::Wake() {
    if (multi_) curl_multi_wakeup(Multi(multi_));
}

int CInetSession::Run(void* easy) {
    if (!multi_ || cancel_.load()) return CURLE_ABORTED_BY_CALLBACK;
    CURLM* multi = Multi(multi_);
    auto* handle = static_cast<CURL*>(easy);
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
    int result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    bool done = false;
    while (!done && !cancel_.load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        // A wake from Abort ends this wait at once; otherwise the socket or a timer of
        // libcurl's ends it.
        if (!done && running) curl_multi_poll(multi, nullptr, 0, kLongestWaitMs, nullptr);
        if (!done && !running) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    if (cancel_.load()) result = CURLE_ABORTED_BY_CALLBACK;
    curl_multi_remove_handle(multi, handle);
    return result;
}
