/*
 * Builds a session, a connection on it and, for each Send, a request on the connection, then keeps
 * the reply as text for ReplyValue and Reply. Open must succeed before Send, which opens no
 * connection itself. The owner thread does all of this; Abort touches just the aborted flag and,
 * under handlesLock_, the session. The flag is never reset, so an aborted link stays unusable.
 */
#include "online/HttpLink.h"

#include "online/GameServer.h"
#include "online/ReplyText.h"
#include "online/ServerAddress.h"
#include "platform/inet/InetConnection.h"
#include "platform/inet/InetRequest.h"
#include "platform/inet/InetSession.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceIds.h"

namespace {

constexpr const char* kAgent = "Microsoft Internet Explorer";
constexpr std::size_t kReadChunk = 256;

}  // namespace

CHttpLink::CHttpLink() = default;

CHttpLink::~CHttpLink() {
    Close();
}

bool CHttpLink::Open(CStr host, CStr object, CStr headers, CStr verb) {
    host_ = host;
    object_ = object;
    headers_ = headers;
    verb_ = verb;
    Close();
    CServerAddress address;
    if (aborted_.load() || !CServerAddress::Parse(host_, address)) return false;
    {
        // Abort sets its flag before it takes this lock, so if it finds no session to wake, Send
        // still sees the flag.
        std::lock_guard<std::mutex> hold(handlesLock_);
        internet_ = new CInetSession(kAgent, aborted_);
    }
    if (internet_->IsOpen()) {
        connection_ = new CInetConnection(*internet_, address.https, address.host.ToUtf8(),
                                          address.port, caFile_);
        if (connection_->IsOpen()) return true;
    }
    Close();
    return false;
}

bool CHttpLink::CanGoOnline() {
    return CInetSession::LibraryLoaded();
}

bool CHttpLink::OpenFromResource(int stringId, CStr object, CStr headers, CStr verb) {
    const CStr host = stringId == kStringGameServer ? GameServerAddress() : LoadText(stringId);
    return Open(host, object, headers, verb);
}

bool CHttpLink::Send(CStr body) {
    if (!connection_ || aborted_.load()) return false;
    request_ = new CInetRequest(*connection_, verb_.ToUtf8(), "/" + object_.ToUtf8());
    if (!request_->Send(BodyBytes(headers_), BodyBytes(body))) {
        delete request_;
        request_ = nullptr;
        return false;
    }
    std::u16string text;
    char chunk[kReadChunk];
    std::size_t count = 0;
    std::size_t bytes = 0;
    bool fits = true;
    // Bytes are counted before they are kept: 4096 full chunks make exactly kMaxReplyBytes and
    // fit, one byte more drops the whole reply. A failed read ends the loop like the reply's end.
    while (fits && request_->Read(chunk, sizeof chunk, count) && count > 0) {
        bytes += count;
        fits = bytes <= kMaxReplyBytes;
        if (fits) AppendReplyBytes(text, chunk, count);
    }
    reply_ = fits ? CStr(text.c_str()) : CStr();
    delete request_;
    request_ = nullptr;
    return fits && !aborted_.load();
}

bool CHttpLink::ReplyValue(const CStr& key, const CStr& terminator, CStr& value) const {
    return FindReplyValue(reply_, key, terminator, value);
}

void CHttpLink::Close() {
    // Innermost first, since the request was built on the connection and that on the session.
    // Deleting the session needs the lock because Abort may be waking it.
    delete request_;
    request_ = nullptr;
    delete connection_;
    connection_ = nullptr;
    std::lock_guard<std::mutex> hold(handlesLock_);
    delete internet_;
    internet_ = nullptr;
}

void CHttpLink::Abort() {
    aborted_.store(true);
    std::lock_guard<std::mutex> hold(handlesLock_);
    if (internet_) internet_->Wake();
}
