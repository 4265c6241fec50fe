// The game port over HTTPS with a certificate of our own, checked by the client.
#include <httplib.h>

#include <cstdlib>

#include "ServerFixture.h"

TEST_P(ServerTest, ServesHttpsWithCertificateAndKey) {
    const std::string cert = dir_.Path() + "/cert.pem";
    const std::string key = dir_.Path() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    AddAccount("bob", "pw", "Bob");
    StartServer({"--tls-cert", cert, "--tls-key", key});

    httplib::SSLClient client("127.0.0.1", server_->Port());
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
    EXPECT_NE(r.err.find("TLS certificate"), std::string::npos) << r.err;
}
