#pragma once
// One request as the routes see it, read whole and checked, and the reply a route gives. A reply's
// body is shared, never copied: a cached page goes out to every client from the same bytes.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// %XX becomes its byte (a broken escape stays as it came), and '+' a space when plusIsSpace.
std::string DecodePercent(std::string_view text, bool plusIsSpace);

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;   // percent-escapes decoded, no query
    std::string query;  // after the '?', as sent
    HeaderFields headers;
    std::string body;
    std::string peer;  // the connection's remote address
    bool secure = false;

    // The first field of that name (any case), or empty.
    std::string Header(std::string_view name) const;
    // The query parameter's decoded value, or empty.
    std::string Param(std::string_view name) const;
};

struct HttpReply {
    int status = 200;
    std::string contentType;
    HeaderFields headers;
    std::shared_ptr<const void> owner;  // keeps body's bytes alive while the reply is sent
    std::string_view body;
    bool close = false;  // close the connection after this reply

    // For the access log.
    std::string cmd;
    std::string state;
    std::string reason;
    std::string source;  // the client behind a trusted proxy; empty when it is the peer

    void SetBody(std::string text);
    void SetBody(std::shared_ptr<const std::string> text);
};
