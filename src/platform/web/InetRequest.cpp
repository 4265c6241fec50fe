// The browser's copy: the request is a synchronous fetch of the page's origin, made on the
// worker thread that sends it (the browser allows blocking requests in workers only). The fetch
// gives up after the same two minutes as the desktop's time-out.
#include "platform/inet/InetRequest.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/inet/HeaderLines.h"
#include "platform/inet/InetConnection.h"
#include "platform/inet/InetSession.h"

namespace {

constexpr unsigned kTimeoutMs = 120000;

// The header lines as the name, value pairs fetch takes; the strings live in storage.
std::vector<const char*> HeaderPairs(const std::string& headers,
                                     std::vector<std::string>& storage) {
    for (const std::string& line : HeaderLines(headers)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ')
            ++value;
        storage.push_back(line.substr(0, colon));
        storage.push_back(line.substr(value));
    }
    std::vector<const char*> pairs;
    // Pointers are taken only once storage has stopped growing: a push_back may move the strings
    // and leave earlier c_str() results dangling.
    for (const std::string& s : storage)
        pairs.push_back(s.c_str());
    // The null marks the end of the list for fetch.
    pairs.push_back(nullptr);
    return pairs;
}

}  // namespace

CInetRequest::CInetRequest(CInetConnection& connection, const std::string& verb,
                           const std::string& path)
    : connection_(connection), verb_(verb), path_(path) {}

std::size_t CInetRequest::OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* request = static_cast<CInetRequest*>(self);
    const std::size_t bytes = size * n;
    // Cannot wrap below zero, since the append never takes body_ past kMaxReplyBytes.
    const std::size_t room = kMaxReplyBytes - request->body_.size();
    request->body_.append(data, std::min(bytes, room));
    return bytes <= room ? bytes : 0;
}

bool CInetRequest::Send(const std::string& headers, const std::string& body) {
    // Clears what an earlier send left, so that after an early return Read gives no bytes and
    // reports false.
    body_.clear();
    readAt_ = 0;
    complete_ = false;
    status_ = 0;
    if (!connection_.IsOpen() || connection_.Session().Cancelled()) return false;

    // Must outlive the fetch: pairs only points into these strings.
    std::vector<std::string> storage;
    const std::vector<const char*> pairs = HeaderPairs(headers, storage);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, verb_.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes =
        EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.requestHeaders = pairs.data();
    attr.requestData = body.data();
    attr.requestDataSize = body.size();
    attr.timeoutMSecs = kTimeoutMs;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, (connection_.BaseUrl() + path_).c_str());
    if (!fetch) return false;
    status_ = fetch->status;
    const std::size_t got = static_cast<std::size_t>(fetch->numBytes);
    // Copied before the close below, which frees the fetch's data. The result is not needed, as
    // got is held against the limit further down.
    if (fetch->data && got > 0) OnBody(const_cast<char*>(fetch->data), 1, got, this);
    emscripten_fetch_close(fetch);

    if (connection_.Session().Cancelled()) return false;
    // A reply over the limit still returns true here, but Read ends with false after the bytes
    // that fitted. An HTTP error such as 404 counts as an answer; only status 0 fails.
    complete_ = status_ != 0 && got <= kMaxReplyBytes;
    return status_ != 0;
}

bool CInetRequest::Read(char* buffer, std::size_t size, std::size_t& count) {
    count = std::min(size, body_.size() - readAt_);
    // Nothing left: true means the whole reply was read, false that it was cut short. A 10-byte
    // body read 4 at a time gives 4, 4, 2, then 0.
    if (count == 0) return complete_;
    std::memcpy(buffer, body_.data() + readAt_, count);
    readAt_ += count;
    return true;
}
