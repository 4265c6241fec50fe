// The game port over HTTPS with a certificate of our own, checked by the client, and the TLS
// the server offers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "ServerFixture.h"

// Starts the server with a fresh self-signed certificate and talks to it as real clients would, to
// pin down what its TLS side accepts, refuses and sends. One test runs a game command over
// verified HTTPS, one starts the server with missing files, and one offers chosen ciphers through
// NegotiatedCipher and compares the pick. The certificate files must exist before StartServer,
// which passes their paths on.
TEST_P(ServerTest, ServesHttpsWithCertificateAndKey) {
    const std::string cert = dir_.Path() + "/cert.pem";
    const std::string key = dir_.Path() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    // The client connects to an IP address and checks it against the certificate, hence the
    // subjectAltName entry. Without an openssl command to run, the test stops here.
    ASSERT_EQ(std::system(make.c_str()), 0);
    AddAccount("bob", "pw", "Bob");
    StartServer({"--tls-cert", cert, "--tls-key", key});

    httplib::SSLClient client("127.0.0.1", server_->Port());
    // The certificate is self-signed, so it serves as its own root for the client's check.
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    auto res = client.Post("/qorvel/qoGamePort.jsp", GameBody("bob", "pw", "cmd=getTourList"),
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "STATE=OK%ALIAS=Bob%");

    // Plain HTTP on the TLS port gets no game-port reply.
    EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body, "");
}

TEST_P(ServerTest, UnusableCertificateIsBadInput) {
    AddAccount("bob", "pw", "Bob");
    const std::string missing = dir_.Path() + "/none.pem";
    const ToolResult r =
        Tool({"serve", "--listen", "127.0.0.1:0", "--tls-cert", missing, "--tls-key", missing});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Status 2 alone could come from another bad argument; the message ties it to the certificate.
    EXPECT_NE(r.err.find("TLS certificate"), std::string::npos) << r.err;
}

namespace {

// The cipher the server picks from what a client offers, or empty when the handshake fails.
std::string NegotiatedCipher(int port, const char* ciphers, int maxVersion) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // At a higher level OpenSSL would drop the old ciphers from the offer itself, and a failed
    // handshake would say nothing about the server.
    SSL_CTX_set_security_level(ctx, 0);  // the client may offer what the server must refuse
    SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(ctx, maxVersion);
    // OpenSSL keeps the TLS 1.3 suites in a list of their own, which SSL_CTX_set_cipher_list
    // leaves alone.
    if (maxVersion == TLS1_3_VERSION)
        SSL_CTX_set_ciphersuites(ctx, ciphers);
    else
        SSL_CTX_set_cipher_list(ctx, ciphers);
    // Stays empty unless both the connect and the handshake succeed.
    std::string name;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        // Only 1 means a completed handshake; 0 and negative values are failures. The name is
        // copied before the session is freed.
        if (SSL_connect(ssl) == 1) name = SSL_get_cipher_name(ssl);
        SSL_free(ssl);
    }
    // SSL_set_fd does not hand over the socket, so it is closed here.
    close(fd);
    SSL_CTX_free(ctx);
    return name;
}

}  // namespace

TEST_F(SqliteServerTest, TlsOffersOnlyForwardSecrecyAndAeadInTheServersOrder) {
    const std::string cert = dir_.Path() + "/cert.pem";
    const std::string key = dir_.Path() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    AddAccount("bob", "pw", "Bob");
    StartServer({"--tls-cert", cert, "--tls-key", key});

    struct Case {
        const char* name;
        const char* offer;
        int version;
        std::string picked;
    };
    // An empty pick means the handshake must fail. Those cases stop at TLS 1.2 or below, since a
    // 1.3 client would also offer its default 1.3 suites and could connect with them. In the order
    // case the client puts CHACHA20 first, yet AES128-GCM must win.
    const std::vector<Case> cases = {
        {"static RSA key exchange", "AES128-GCM-SHA256:AES256-GCM-SHA384", TLS1_2_VERSION, ""},
        {"CBC with SHA-1", "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA", TLS1_2_VERSION, ""},
        {"CBC with SHA-2", "ECDHE-RSA-AES128-SHA256", TLS1_2_VERSION, ""},
        {"TLS 1.1", "ECDHE-RSA-AES128-SHA", TLS1_1_VERSION, ""},
        {"the server's order, not the client's",
         "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256", TLS1_2_VERSION,
         "ECDHE-RSA-AES128-GCM-SHA256"},
        {"TLS 1.3", "TLS_AES_256_GCM_SHA384", TLS1_3_VERSION, "TLS_AES_256_GCM_SHA384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NegotiatedCipher(server_->Port(), c.offer, c.version), c.picked);
    }

    httplib::SSLClient client("127.0.0.1", server_->Port());
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    // A page, the health check and an unknown path, so the headers are not tied to one route.
    // 31536000 s is 365 days.
    for (const char* path : {"/", "/healthz", "/nowhere"}) {
        SCOPED_TRACE(path);
        auto res = client.Get(path);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->get_header_value("Strict-Transport-Security"), "max-age=31536000");
        EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
    }
}
