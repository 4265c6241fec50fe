#pragma once
// Small servers of the tests' own on 127.0.0.1, for the answers the real tournament server
// never gives: a game port whose replies the test writes as forms in, status and body out
// (garbage, error pages, states of its choosing), on the tests' one HTTP server, and a server
// that accepts connections and never answers.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestHttpServer.h"

using FormFields = std::map<std::string, std::string>;

struct StubReply {
    int status = 200;
    std::string body;
};

class CGamePortStub {
public:
    using Handler = std::function<StubReply(const FormFields& form)>;
    explicit CGamePortStub(Handler handler);  // listening once constructed
    ~CGamePortStub();
    CGamePortStub(const CGamePortStub&) = delete;
    CGamePortStub& operator=(const CGamePortStub&) = delete;

    std::string Address() const { return server_.Address(); }
    std::vector<FormFields> Requests() const;  // every form received, in order

private:
    TestHttpServer server_;
};

class CSilentServer {
public:
    CSilentServer();  // listening once constructed
    ~CSilentServer();
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    int Accepted();

private:
    void Serve();

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::vector<int> clients_;
};

// A tournament-list record as the game port writes it.
std::string ListRecord(int id, const std::string& title, double days, double startDays, int seed);
