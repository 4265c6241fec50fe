/*
 * Sends one request over the connection's shared easy handle and keeps the reply in memory. Send
 * resets the reply state, sets the handle's options and lets the session run the transfer, during
 * which libcurl passes body pieces to OnBody. Read then copies the collected bytes out from
 * readAt_, and complete_ tells it whether their end is the true end of the reply.
 */
#include "platform/inet/InetRequest.h"

#include <algorithm>
#include <cstring>

#include "platform/inet/CurlLibrary.h"
#include "platform/inet/HeaderLines.h"
#include "platform/inet/InetConnection.h"
#include "platform/inet/InetSession.h"

namespace {

// The header lines, plus an empty Expect so that a long body goes out without waiting for a
// 100 Continue.
curl_slist* HeaderList(const CCurlLibrary& curl, const std::string& headers) {
    curl_slist* list = curl.slistAppend(nullptr, "Expect:");
    if (!list) return nullptr;
    for (const std::string& line : HeaderLines(headers)) {
        curl_slist* longer = curl.slistAppend(list, line.c_str());
        if (!longer) {
            // A failed append leaves the earlier list allocated and still ours, so it is freed
            // here.
            curl.slistFreeAll(list);
            return nullptr;
        }
        list = longer;
    }
    return list;
}

}  // namespace

CInetRequest::CInetRequest(CInetConnection& connection, const std::string& verb,
                           const std::string& path)
    : connection_(connection), verb_(verb), path_(path) {}

std::size_t CInetRequest::OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* request = static_cast<CInetRequest*>(self);
    const std::size_t bytes = size * n;
    // This never wraps below zero, because no append goes past the room. With 4194300 bytes held
    // and 100 arriving, room is 4: four are kept and 0 is returned, which libcurl takes as a write
    // error.
    const std::size_t room = kMaxReplyBytes - request->body_.size();
    request->body_.append(data, std::min(bytes, room));
    return bytes <= room ? bytes : 0;  // 0 ends the transfer where the room ends
}

bool CInetRequest::Send(const std::string& headers, const std::string& body) {
    body_.clear();
    readAt_ = 0;
    complete_ = false;
    status_ = 0;
    auto* easy = static_cast<CURL*>(connection_.Easy());
    if (!easy || connection_.Session().Cancelled()) return false;
    const CCurlLibrary& curl = CCurlLibrary::Loaded();
    curl_slist* list = HeaderList(curl, headers);
    if (!list) return false;
    const std::string url = connection_.BaseUrl() + path_;
    curl.easySetopt(easy, CURLOPT_URL, url.c_str());
    curl.easySetopt(easy, CURLOPT_POST, 1L);
    // Null clears a verb left on the handle by an earlier request, so CURLOPT_POST decides again.
    curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, verb_ == "POST" ? nullptr : verb_.c_str());
    // libcurl does not copy these bytes, so body must stay unchanged until Run returns.
    curl.easySetopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, list);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &CInetRequest::OnBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, this);

    const int result = connection_.Session().Run(easy);
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
    // The handle keeps pointers to these until its next request: leave none dangling.
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl.easySetopt(easy, CURLOPT_POSTFIELDS, nullptr);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl.slistFreeAll(list);

    if (connection_.Session().Cancelled()) return false;
    complete_ = result == CURLE_OK;
    return complete_ || status_ != 0;
}

bool CInetRequest::Read(char* buffer, std::size_t size, std::size_t& count) {
    count = std::min(size, body_.size() - readAt_);
    // A 15-byte body read by tens gives 10, 5, then 0 with complete_. A size of 0 also gives count
    // 0, before the end too.
    if (count == 0) return complete_;
    std::memcpy(buffer, body_.data() + readAt_, count);
    readAt_ += count;
    return true;
}
