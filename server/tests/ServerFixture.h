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
#include "store/Store.h"

struct PortAnswer {
    int status = 0;  // 0: no answer at all
    std::string body;
};

// Form-encodes as the game does: letters and digits stay, every other byte becomes %XX.
std::string FormEncode(const std::string& text);
// The game's body: login prefix, the command's parameters, the product number.
std::string GameBody(const std::string& user, const std::string& password,
                     const std::string& params);

// forwardedFor: an X-Forwarded-For header, as a proxy in front of the server adds one.
PortAnswer PostTo(int port, const std::string& body,
                  const std::string& path = "/qorvel/qoGamePort.jsp",
                  const std::string& forwardedFor = "");
// A start for add-tournament that many seconds before now: the games sent must have ended.
std::string IsoTimeAgo(std::int64_t seconds);

enum class StoreKind { kSqlite, kPostgres };

// A test's store and server. ServerTest runs each test on both stores; SqliteServerTest is for
// what only a file can show.
class ServerFixture : public testing::Test {
protected:
    void TearDown() override;

    // The --db value: the SQLite file, or a fresh database of the tests' PostgreSQL server.
    std::string DbPath() const { return db_; }
    void UseStore(StoreKind kind);
    std::string ErrorPath() const { return dir_.Path() + "/server.err"; }
    ToolResult Tool(std::vector<std::string> args, const std::string& input = "");
    void AddAccount(const std::string& name, const std::string& password,
                    const std::string& alias = "");
    std::int64_t AddTournament(const std::string& title, const std::string& start,
                               const std::string& days, const std::string& seed = "1234");
    void StartServer(const std::vector<std::string>& extra = {});
    // The store in this process, as a server process opens it.
    std::unique_ptr<CStore> OpenStore() const;
    PortAnswer Post(const std::string& body, const std::string& path = "/qorvel/qoGamePort.jsp");

    TempDir dir_;
    std::string pgDatabase_;  // the PostgreSQL database's name
    StoreKind kind_ = StoreKind::kSqlite;
    std::string db_ = dir_.Path() + "/server.sqlite3";
    std::unique_ptr<CServerProcess> server_;
};

class ServerTest : public ServerFixture, public testing::WithParamInterface<StoreKind> {
protected:
    ServerTest() { UseStore(GetParam()); }
};

class SqliteServerTest : public ServerFixture {};

std::string StoreName(const testing::TestParamInfo<StoreKind>& info);

// Runs a ServerTest fixture's tests on both stores.
#define FROTHEX_ON_BOTH_STORES(Fixture)       \
    INSTANTIATE_TEST_SUITE_P(Stores, Fixture, \
                             testing::Values(StoreKind::kSqlite, StoreKind::kPostgres), StoreName)
