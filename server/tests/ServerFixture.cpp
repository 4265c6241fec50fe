/*
 * Gives each test a store of its own and drives it from three sides: the admin tool, a server
 * process with an HTTP client, and a store opened inside the test process. The chosen store kind
 * settles one database address, which the tool, the server and the in-process store all use, so it
 * must be set before any of them runs. Tear-down stops the server and turns an unclean end into a
 * test failure.
 */
#include "ServerFixture.h"

#include <httplib.h>

#include <unistd.h>

#include <atomic>
#include <ctime>

#include "PgCluster.h"
#include "store/PgStore.h"
#include "store/SqliteStore.h"

std::string FormEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is taken as unsigned so that one above 127 still gives an index from 0 to 15: 0xC3
    // becomes %C3. A space becomes %20, not a plus sign.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string GameBody(const std::string& user, const std::string& password,
                     const std::string& params) {
    // Name and password are encoded here, but params goes in as it is, so the caller must encode
    // its values.
    return "login=" + FormEncode(user) + "&pass=" + FormEncode(password) + "&" + params +
           "&productid=7";
}

PortAnswer PostTo(int port, const std::string& body, const std::string& path,
                  const std::string& forwardedFor) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    auto res = client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    // No answer leaves status 0 and an empty body, which a test can tell from any HTTP status.
    if (!res) return {};
    return {res->status, res->body};
}

std::string IsoTimeAgo(std::int64_t seconds) {
    const std::time_t at = std::time(nullptr) - seconds;
    std::tm utc{};
    gmtime_r(&at, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string StoreName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::kSqlite ? "Sqlite" : "Postgres";
}

void ServerFixture::UseStore(StoreKind kind) {
    kind_ = kind;
    // SQLite keeps the default path inside the test's temporary folder.
    if (kind != StoreKind::kPostgres) return;
    static std::atomic<int> count{0};
    CPgCluster& cluster = CPgCluster::Shared();
    // The process id keeps parallel test processes apart, the counter the tests within one:
    // test4711_1, then test4711_2.
    const std::string name = "test" + std::to_string(getpid()) + "_" + std::to_string(++count);
    // Without a server of its own the test cannot show anything: it fails, saying why.
    if (!cluster.CreateDatabase(name)) {
        // This records a failure without ending the test, so db_ still gets a well-formed address.
        ADD_FAILURE() << "PostgreSQL for the tests did not start: " << cluster.Problem();
        db_ = "postgresql://frothex@127.0.0.1:1/unavailable";
        return;
    }
    pgDatabase_ = name;
    db_ = cluster.Uri(name);
}

void ServerFixture::TearDown() {
    if (server_) {
        const int status = server_->Stop();
        if (status != 0) {
            const std::string err = server_->ErrorText();
            ADD_FAILURE() << "the server did not end cleanly on SIGTERM (" << status
                          << "); its standard error ends:\n"
                          << err.substr(err.size() > 6000 ? err.size() - 6000 : 0)
                          << "\nits threads at the time-out:\n"
                          << server_->StuckThreads();
        }
    }
}

ToolResult ServerFixture::Tool(std::vector<std::string> args, const std::string& input) {
    // The tool gets --db ahead of the subcommand.
    args.insert(args.begin(), {"--db", DbPath()});
    return RunServerTool(args, input);
}

void ServerFixture::AddAccount(const std::string& name, const std::string& password,
                               const std::string& alias) {
    std::vector<std::string> args = {"add-account", name};
    if (!alias.empty()) args.insert(args.end(), {"--alias", alias});
    // The password goes in on standard input, not as an argument.
    const ToolResult r = Tool(args, password + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
}

std::int64_t ServerFixture::AddTournament(const std::string& title, const std::string& start,
                                          const std::string& days, const std::string& seed) {
    const ToolResult r = Tool(
        {"add-tournament", "--title", title, "--start", start, "--days", days, "--seed", seed});
    // A fatal assertion cannot be used in a function that returns a value; without a leading
    // number in the output the id is 0.
    EXPECT_EQ(r.status, 0) << r.err;
    return std::atoll(r.out.c_str());
}

void ServerFixture::StartServer(const std::vector<std::string>& extra) {
    server_ = std::make_unique<CServerProcess>(DbPath(), ErrorPath(), extra);
    ASSERT_GT(server_->Port(), 0) << "first line: " << server_->FirstLine()
                                  << "\nstderr: " << server_->ErrorText();
}

std::unique_ptr<CStore> ServerFixture::OpenStore() const {
    if (kind_ == StoreKind::kPostgres) return std::make_unique<CPgStore>(db_);
    return std::make_unique<CSqliteStore>(db_);
}

PortAnswer ServerFixture::Post(const std::string& body, const std::string& path) {
    return PostTo(server_->Port(), body, path);
}

// This also covers ServerTest tests defined in other source files of the same program.
FROTHEX_ON_BOTH_STORES(ServerTest);
