// The browser's copy: a page may only talk to its own origin, and that is where the game port
// is, so the host asked for is not used and every request goes to a path of the page's server.
#include "platform/inet/InetConnection.h"

CInetConnection::CInetConnection(CInetSession& session, bool /*https*/,
                                 const std::string& /*host*/, int /*port*/,
                                 const std::string& caFile)
    : session_(session), caFile_(caFile), easy_(this) {}

CInetConnection::~CInetConnection() = default;
