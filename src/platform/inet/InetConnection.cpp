/*
 * Sets up a libcurl easy handle with the options that hold for every request of a connection; each
 * request later adds its own URL, body and write callback. easy_ is set last, so a closed session
 * or a failed handle leaves a connection whose IsOpen is false.
 */
#include "platform/inet/InetConnection.h"

#include "platform/inet/CurlLibrary.h"
#include "platform/inet/InetSession.h"

namespace {

constexpr long kConnectTimeoutMs = 15000;

// Every moment of a transfer looks at the session's cancel flag.
int OnProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Nonzero makes libcurl abort the transfer.
    return static_cast<CInetSession*>(session)->Cancelled() ? 1 : 0;
}

}  // namespace

CInetConnection::CInetConnection(CInetSession& session, bool https, const std::string& host,
                                 int port, const std::string& caFile)
    : session_(session),
      baseUrl_(std::string(https ? "https://" : "http://") + host + ":" + std::to_string(port)),
      caFile_(caFile) {
    if (!session.IsOpen()) return;
    const CCurlLibrary& curl = CCurlLibrary::Loaded();
    CURL* easy = curl.easyInit();
    if (!easy) return;
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    curl.easySetopt(easy, CURLOPT_PROXY, "");  // always direct, whatever the environment says
    curl.easySetopt(easy, CURLOPT_USERAGENT, session.Agent().c_str());
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // libcurl keeps this pointer, so the session must outlive every transfer on the handle.
    curl.easySetopt(easy, CURLOPT_XFERINFODATA, &session);
    if (https) {
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate names the host; VERIFYPEER checks only who signed it.
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile_.empty()) curl.easySetopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    }
    easy_ = easy;
}

CInetConnection::~CInetConnection() {
    if (easy_) CCurlLibrary::Loaded().easyCleanup(static_cast<CURL*>(easy_));
}
