#pragma once
// One HTTP connection to one server, made from a session: a libcurl easy handle reused by every
// request, so the socket stays open between them. Plain HTTP, or HTTPS with the server's
// certificate checked against the system's store or a given authority file. Nothing is
// contacted before the first request. Owner thread only.

#include <string>

class CInetSession;

class CInetConnection {
public:
    // host is a name, an IPv4 address or a bracketed IPv6 address, already checked.
    CInetConnection(CInetSession& session, bool https, const std::string& host, int port,
                    const std::string& caFile);
    ~CInetConnection();
    CInetConnection(const CInetConnection&) = delete;
    CInetConnection& operator=(const CInetConnection&) = delete;

    bool IsOpen() const { return easy_ != nullptr; }
    CInetSession& Session() const { return session_; }
    const std::string& BaseUrl() const { return baseUrl_; }
    void* Easy() const { return easy_; }

private:
    CInetSession& session_;
    std::string baseUrl_;  // scheme://host:port, no path
    std::string caFile_;
    void* easy_ = nullptr;
};
