#pragma once
// A fresh store in a temporary folder, the admin commands to fill it, and the real server on
// 127.0.0.1 with a client that posts form bodies to its game port.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "TempDir.h"

struct PortAnswer {
    int status = 0;  // 0: no answer at all
    std::string body;
};

// Form-encodes as the game does: letters and digits stay, every other byte becomes %XX.
std::string FormEncode(const std::string& text);
// The game's body: login prefix, the command's parameters, the product number.
std::string GameBody(const std::string& user, const std::string& password,
                     const std::string& params);

PortAnswer PostTo(int port, const std::string& body,
                  const std::string& path = "/qorvel/qoGamePort.jsp");

class ServerTest : public testing::Test {
protected:
    void TearDown() override;

    std::string DbPath() const { return dir_.Path() + "/server.sqlite3"; }
    std::string ErrorPath() const { return dir_.Path() + "/server.err"; }
    ToolResult Tool(std::vector<std::string> args, const std::string& input = "");
    void AddAccount(const std::string& name, const std::string& password,
                    const std::string& alias = "");
    std::int64_t AddTournament(const std::string& title, const std::string& start,
                               const std::string& days, const std::string& seed = "1234");
    void StartServer(const std::vector<std::string>& extra = {});
    PortAnswer Post(const std::string& body, const std::string& path = "/qorvel/qoGamePort.jsp");

    TempDir dir_;
    std::unique_ptr<CServerProcess> server_;
};
