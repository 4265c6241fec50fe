// The HTTP link against real servers on 127.0.0.1: the byte rules both ways, reply values,
// keep-alive, error pages, a peer that breaks off, an abort from another thread, refused
// connections, addresses, HTTPS with the test's own authority, and where the server setting
// comes from.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RegistryFixture.h"
#include "TempDir.h"
#include "TestCertificate.h"
#include "TestHttpServer.h"
#include "online/GamePort.h"
#include "online/GameServer.h"
#include "online/HttpLink.h"
#include "online/ServerAddress.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceIds.h"
#include "platform/resources/ResourceModule.h"
#include "stores/RegStore.h"

namespace {

using Clock = std::chrono::steady_clock;

std::u16string Text(const CStr& s) {
    return s.Chars();
}

// The object, headers and verb are fixed here, so the tests vary only the address. The result says
// whether the address was accepted, not whether a server answers.
bool OpenGamePort(CHttpLink& link, const std::string& address) {
    return link.Open(CStr(address.c_str()), kGamePortObject, kGamePortHeaders, kGamePortVerb);
}

// A loopback port that refuses connections: bound, never listening, held while it lives.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system to pick a free one;
        // getsockname then reads back which it chose. If any step fails port_ stays 0, and the
        // test using it checks for that.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(HttpLink, BytesGoOutAsLowEightBitsAndComeBackOneCharacterEach) {
    TestHttpServer server;
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");  // the bytes as they came
    });
    struct Case {
        const char* name;
        const char16_t* body;
        // A std::string keeps its length, so it can hold the zero byte in the middle. That is also
        // why the case below passes the length 3 by hand: a plain literal would stop after the A.
        std::string wire;
        const char16_t* reply;
    };
    // The server echoes each body, so one case checks both directions. U+20AC leaves as its low
    // byte AC and comes back as U+00AC; U+0100 leaves as a zero byte and comes back as the digit
    // 0.
    const Case cases[] = {
        {"plain text", u"STATE=OK%", "STATE=OK%", u"STATE=OK%"},
        {"a zero byte reads as the digit 0", u"A\u0100B", std::string("A\0B", 3), u"A0B"},
        {"byte E9 is U+00E9", u"\u00e9t\u00e9", "\xE9t\xE9", u"\u00e9t\u00e9"},
        {"only the low 8 bits leave", u"\u20ac", "\xAC", u"\u00ac"},
        {"an empty body", u"", "", u""},
    };
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(link.Send(c.body));
        EXPECT_EQ(server.Seen().back().body, c.wire);
        EXPECT_EQ(Text(link.Reply()), c.reply);
    }
    // The method, path and content type come from the constants given on opening, so looking at
    // the last request is enough.
    const SeenRequest seen = server.Seen().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/qorvel/qoGamePort.jsp");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
}

TEST(HttpLink, ReplyValuesTakeTheTextAfterKeyAndOneSeparator) {
    TestHttpServer server;
    server.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    struct Case {
        const char* reply;
        const char* key;
        const char* terminator;
        bool found;
        const char* value;
    };
    // One character after the key is skipped whatever it is, so both = and : work. In "STATE%"
    // that skipped character is the terminator itself, and the result is found but empty. Without
    // a terminator after the key nothing is found, even when the value looks complete.
    const Case cases[] = {
        {"STATE=OK%", "STATE", "%", true, "OK"},
        {"xSTATE:LOGIN_FAILED%y", "STATE", "%", true, "LOGIN_FAILED"},
        {"STATE=%", "STATE", "%", true, ""},
        {"STATE%", "STATE", "%", true, ""},  // the terminator before the value's start
        {"STATE=OK", "STATE", "%", false, ""},
        {"", "STATE", "%", false, ""},
        {"%STATE=OK", "STATE", "%", false, ""},  // a terminator only before the key
        {"state=OK%", "STATE", "%", false, ""},  // keys are case-sensitive
        {"STATE=OK%STATE=NO%", "STATE", "%", true, "OK"},
        {"a <br>STATE=OK%ALIAS=ann%", "ALIAS", "%", true, "ann"},
        {"KEY=a b<br>c", "KEY", "<br>", true, "a b"},
    };
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(link.Send(CStr(c.reply)));
        // The starting text shows that a failed search leaves the caller's value alone, while a
        // found empty value does overwrite it.
        CStr value("untouched");
        EXPECT_EQ(link.ReplyValue(CStr(c.key), CStr(c.terminator), value), c.found);
        EXPECT_EQ(value.ToUtf8(), c.found ? c.value : "untouched");
    }
}

TEST(HttpLink, EveryRequestOfALinkUsesTheOneConnection) {
    TestHttpServer server;
    server.Reply("STATE=OK%");
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(link.Send(CStr(static_cast<std::int32_t>(i))));
    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].body, std::to_string(i));
        // The port on the client's side identifies the connection: a new one would normally come
        // from another port.
        EXPECT_EQ(seen[i].remotePort, seen[0].remotePort) << "request " << i;
    }
}

TEST(HttpLink, AnErrorPageIsAReplyLikeAnyOther) {
    TestHttpServer server;
    const std::string page = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    server.SetHandler([&page](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(page, "text/html");
    });
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    // Send reports that a reply came, not that the server was content, so status 500 still gives
    // true. Callers learn of trouble by finding no STATE in the text, as the last check does.
    ASSERT_TRUE(link.Send(CStr("login=&pass=")));
    EXPECT_EQ(link.Reply().ToUtf8(), page);
    CStr state;
    EXPECT_FALSE(link.ReplyValue(CStr("STATE"), CStr("%"), state));
}

TEST(HttpLink, AReplyCutShortStaysAsFarAsItGotAndTheLinkGoesOn) {
    TestHttpServer server;
    const std::string part = "12#|Spring Cup#|3#|7#|-2#|x#|5";
    server.SetHandler([&part](const httplib::Request&, httplib::Response& res) {
        // The reply announces 200 bytes but the provider writes 30 and then returns false, so the
        // client sees the connection end in the middle of the body. Send still succeeds and keeps
        // those 30.
        res.set_content_provider(200, "text/html",
                                 [&part](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(part.data(), part.size());
                                     return false;  // the server drops the connection here
                                 });
    });
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    ASSERT_TRUE(link.Send(CStr("cmd=getTourList")));
    EXPECT_EQ(link.Reply().ToUtf8(), part);

    server.Reply("STATE=OK%");
    ASSERT_TRUE(link.Send(CStr("cmd=getTourList")));
    EXPECT_EQ(link.Reply().ToUtf8(), "STATE=OK%");
    // Two requests for two sends: the reply cut short wasn't asked for again behind the caller's
    // back, and the next send found its way despite the dropped connection.
    EXPECT_EQ(server.Seen().size(), 2u);
}

TEST(HttpLink, AnAbortFromAnotherThreadEndsAHungRequestAtOnce) {
    TestHttpServer server;
    server.Hang();
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, server.Address()));
    // Starting at true means that the false expected later can only come from Send itself. The
    // time in returned needs no atomic, because it is read only after join.
    std::atomic<bool> sent{true};
    Clock::time_point returned;
    std::thread worker([&] {
        sent = link.Send(CStr("cmd=getTourList"));
        returned = Clock::now();
    });
    // Waiting until the server holds the request makes sure that the abort meets a transfer under
    // way and not a link that has yet to send.
    ASSERT_TRUE(server.WaitForHang());
    std::this_thread::sleep_for(
        std::chrono::milliseconds(1500));  // past the transfer's own short timers
    const Clock::time_point aborted = Clock::now();
    link.Abort();
    worker.join();
    EXPECT_FALSE(sent);
    EXPECT_LT(returned - aborted, std::chrono::seconds(1));

    // Once aborted, the link sends nothing more.
    const auto before = Clock::now();
    // An abort is lasting: this second call must fail quickly without reaching the server, as the
    // count of one request confirms at the end.
    EXPECT_FALSE(link.Send(CStr("cmd=getTourList")));
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500));
    // The server's handler is still holding the first request and has to be let go.
    server.Release();
    EXPECT_EQ(server.Seen().size(), 1u);
}

TEST(HttpLink, ARefusedConnectionFailsEverySendAndNothingElse) {
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    CHttpLink link;
    ASSERT_TRUE(OpenGamePort(link, refusing.Address()));  // nothing is contacted yet
    EXPECT_FALSE(link.Send(CStr("cmd=getTourList")));
    // A second attempt shows that one failure neither changes the outcome nor leaves text behind
    // in the reply.
    EXPECT_FALSE(link.Send(CStr("cmd=getTourList")));
    EXPECT_TRUE(link.Reply().IsEmpty());
    CStr state;
    EXPECT_FALSE(link.ReplyValue(CStr("STATE"), CStr("%"), state));
}

TEST(HttpLink, OnlyWellFormedAddressesOpen) {
    // The defaults let a refused address be written with two values only; the other fields are
    // compared just for valid ones.
    struct Case {
        const char* address;
        bool valid;
        bool https = false;
        const char* host = "";
        int port = 0;
    };
    // Without a port, 80 is used for http and 443 for https, and an address without a scheme
    // counts as http. A single closing slash is allowed, any further path is not. Ports run from 1
    // to 65535, and "0000080" is refused although its value would fit. An IPv6 host keeps its
    // brackets.
    const Case cases[] = {
        {"localhost", true, false, "localhost", 80},
        {"127.0.0.1:8080", true, false, "127.0.0.1", 8080},
        {"games.example.org", true, false, "games.example.org", 80},
        {"http://games.example.org:81", true, false, "games.example.org", 81},
        {"https://games.example.org", true, true, "games.example.org", 443},
        {"https://games.example.org:8443/", true, true, "games.example.org", 8443},
        {"[::1]:8080", true, false, "[::1]", 8080},
        {"", false},
        {"https://", false},
        {"host:", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:80x", false},
        {"host:0000080", false},
        {"evil.example@127.0.0.1", false},
        {"127.0.0.1/other", false},
        {"127.0.0.1:80/other", false},
        {"127.0.0.1?x=1", false},
        {"127.0.0.1#x", false},
        {"ftp://games.example.org", false},
        {"games example.org", false},
        {" localhost", false},
        {"-games.example.org", false},
        {".", false},
        {"[::1", false},
        {"[]:80", false},
        {"g\u00e4mes.example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CServerAddress parsed;
        // The parser and the link are asked separately and must agree, so a link never opens on an
        // address that the parser refuses.
        ASSERT_EQ(CServerAddress::Parse(CStr::FromUtf8(c.address), parsed), c.valid);
        CHttpLink link;
        EXPECT_EQ(
            link.Open(CStr::FromUtf8(c.address), kGamePortObject, kGamePortHeaders, kGamePortVerb),
            c.valid);
        if (!c.valid) {
            // A link whose Open failed must refuse to send instead of falling back to some default
            // server.
            EXPECT_FALSE(link.Send(CStr("cmd=getTourList")));
            continue;
        }
        EXPECT_EQ(parsed.https, c.https);
        EXPECT_EQ(parsed.host.ToUtf8(), c.host);
        EXPECT_EQ(parsed.port, c.port);
    }
}

TEST(HttpLink, HttpsChecksTheServersCertificate) {
    TestCertificate certificate;
    ASSERT_TRUE(certificate.IsValid());
    TempDir dir;
    const std::string authority = dir.Path() + "/authority.pem";
    // The certificate the server presents is written out as the authority file too, so a link
    // given this file can verify it without any other issuer.
    ASSERT_TRUE(certificate.WritePem(authority));
    TestHttpServer server(
        std::make_unique<httplib::SSLServer>(certificate.Certificate(), certificate.Key()));
    ASSERT_TRUE(server.IsRunning());
    server.Reply("STATE=OK%");
    const std::string https = "https://" + server.Address();

    CHttpLink trusting;
    trusting.SetCaFile(authority);
    ASSERT_TRUE(OpenGamePort(trusting, https));
    ASSERT_TRUE(trusting.Send(CStr("cmd=getTourList")));
    EXPECT_EQ(trusting.Reply().ToUtf8(), "STATE=OK%");
    ASSERT_TRUE(trusting.Send(CStr("cmd=getTourTable")));
    EXPECT_EQ(server.Seen().size(), 2u);

    CHttpLink systemStore;  // knows nothing of the test's authority
    ASSERT_TRUE(OpenGamePort(systemStore, https));
    EXPECT_FALSE(systemStore.Send(CStr("cmd=getTourList")));

    // Plain HTTP to the TLS port must fail as well. The count below still stands at 2, so neither
    // this link nor the one without the authority got a request through to the handler.
    CHttpLink plain;
    ASSERT_TRUE(OpenGamePort(plain, server.Address()));
    EXPECT_FALSE(plain.Send(CStr("cmd=getTourList")));
    EXPECT_EQ(server.Seen().size(), 2u);
}

class GameServerSetting : public RegistryFixture {
protected:
    void TearDown() override {
        // The override is set through a free function and outlasts the test object, so it is
        // cleared here; otherwise later tests in the same process would be sent to a server that
        // is gone.
        SetGameServerOverride(CStr());
        RegistryFixture::TearDown();
    }
};

TEST_F(GameServerSetting, TheCommandLineBeatsTheStoreWhichBeatsTheStringTable) {
    // With neither an override nor a stored value, the answer comes from the string table.
    EXPECT_EQ(GameServerAddress().ToUtf8(), "localhost");
    EXPECT_EQ(GameServerHostName().ToUtf8(), "localhost");
    CRegStore::ProductKey().WriteString(CStr("GAME_SERVER"),
                                        CStr("https://games.example.org:8443"));
    EXPECT_EQ(GameServerAddress().ToUtf8(), "https://games.example.org:8443");
    // The host name is the address without scheme and port, and it follows whichever source is in
    // force.
    EXPECT_EQ(GameServerHostName().ToUtf8(), "games.example.org");

    TestHttpServer server;
    server.Reply("STATE=OK%");
    // The stored value remains in place while the override is set, so this step shows which of the
    // two wins.
    SetGameServerOverride(CStr(server.Address().c_str()));
    EXPECT_EQ(GameServerAddress().ToUtf8(), server.Address());
    EXPECT_EQ(GameServerHostName().ToUtf8(), "127.0.0.1");
    CHttpLink link;
    // The link is opened by string id, yet the request arrives at the test server: this way of
    // opening obeys the override too.
    ASSERT_TRUE(
        link.OpenFromResource(kStringGameServer, kGamePortObject, kGamePortHeaders, kGamePortVerb));
    ASSERT_TRUE(link.Send(CStr("cmd=getTourList")));
    EXPECT_EQ(server.Seen().size(), 1u);

    // An empty override means none at all, and the stored address shows through again unchanged.
    SetGameServerOverride(CStr());
    EXPECT_EQ(GameServerAddress().ToUtf8(), "https://games.example.org:8443");
}

}  // namespace
