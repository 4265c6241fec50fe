#pragma once
// The game's only network client: one HTTP connection to the game server, over which form
// bodies are posted to one server script and each reply is read whole, as text. It knows
// nothing of commands or tournaments.
//
// Bytes on the wire are characters' low 8 bits; each reply byte becomes one character of the
// same value (0 to 255), a zero byte the digit 0. The status code is not examined: an error
// page is a reply like any other.
//
// Threads: the thread that opened the link is its owner and the only one that may call
// anything but Abort, or delete it. Abort may come from any thread at any time.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "base/Str.h"

class CInetSession;
class CInetConnection;
class CInetRequest;

class CHttpLink {
public:
    // The longest reply read: ten times what the longest honest list or table takes. A longer
    // one is dropped whole and its Send fails.
    static constexpr std::size_t kMaxReplyBytes = 1u << 20;

    CHttpLink();
    virtual ~CHttpLink();  // close, then release
    CHttpLink(const CHttpLink&) = delete;
    CHttpLink& operator=(const CHttpLink&) = delete;

    // host is "HOST", "HOST:PORT" or "https://HOST[:PORT]" (port 80, or 443 for https, unless
    // given); object is the script's path without the leading slash. False, with the link
    // closed, when the address is malformed or the handles cannot be made. Nothing is sent
    // yet: an unreachable server makes the first Send fail.
    bool Open(CStr host, CStr object, CStr headers, CStr verb);
    // As Open; the host is the text of a string resource, for the game server's string the
    // address the player configured (GameServerAddress).
    bool OpenFromResource(int stringId, CStr object, CStr headers, CStr verb);
    // False when the network library is missing: then no link opens, whatever the server.
    static bool CanGoOnline();
    // Posts the body and reads the reply to its end. True when the request went out and a
    // reply came back (a reply cut short by the peer stays as far as it got); false when it
    // could not be sent, the reply is over kMaxReplyBytes, the link is closed or aborted. The link stays open either way.
    bool Send(CStr body);
    // The value after key and one separator character, up to the first terminator that
    // follows the key. False when the reply is empty or lacks either.
    bool ReplyValue(const CStr& key, const CStr& terminator, CStr& value) const;
    const CStr& Reply() const { return reply_; }
    void Close();  // closes the request, the connection and the internet handle that are open
    // Any thread, any time: a pending Send fails at once, and every later Send and Open fails.
    void Abort();

    // Certificates of https servers are checked against the system's store, or against the
    // authorities in this file (PEM) when it is set. Before Open.
    void SetCaFile(const std::string& path) { caFile_ = path; }

private:
    CInetSession* internet_ = nullptr;
    CInetConnection* connection_ = nullptr;
    CInetRequest* request_ = nullptr;
    CStr host_;
    CStr object_;
    CStr headers_;
    CStr verb_;
    CStr reply_;

    std::string caFile_;
    std::atomic<bool> aborted_{false};
    std::mutex handlesLock_;  // Abort reaches the internet handle while the owner may close it
};
