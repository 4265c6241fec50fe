#pragma once
// One request on a connection: the verb and the path, then Send with the extra headers and the
// body, then Read to take the reply's body in pieces. Send returns once the whole transfer is
// over; a transfer that the peer cut short after its headers still counts as sent, and Read
// fails where the body stopped. Owner thread only.

#include <cstddef>
#include <string>

class CInetConnection;

class CInetRequest {
public:
    CInetRequest(CInetConnection& connection, const std::string& verb, const std::string& path);
    ~CInetRequest() = default;
    CInetRequest(const CInetRequest&) = delete;
    CInetRequest& operator=(const CInetRequest&) = delete;

    // headers: lines of "Name: value" separated by CR LF (or LF). True when the server answered.
    bool Send(const std::string& headers, const std::string& body);
    // Up to size bytes of the body; count 0 with true at its end, false once the body broke off.
    bool Read(char* buffer, std::size_t size, std::size_t& count);
    long StatusCode() const { return status_; }  // 0 when the server never answered

    // The most a reply may hold; a longer one ends there, as if the peer had stopped.
    static constexpr std::size_t kMaxReplyBytes = 4u << 20;

private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self);

    CInetConnection& connection_;
    std::string verb_;
    std::string path_;
    std::string body_;
    std::size_t readAt_ = 0;
    bool complete_ = false;
    long status_ = 0;
};
