/*
 * Makes games at known scores, sends them from many threads at once and reads the standings back.
 * GameScore and ResultBody pick the same game for the same number, so the best scores a burst
 * notes can be held against the rows ParseTable finds.
 */
#include "GameResults.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <thread>

#include "GameLogMaker.h"
#include "ServerFixture.h"

std::string Alias(int i) {
    return "P" + std::to_string(i);
}

const std::vector<std::pair<int, std::string>>& Games() {
    static const std::vector<std::pair<int, std::string>> games = [] {
        std::vector<std::pair<int, std::string>> made;
        // At most 196 scores are tried; those for which no log can be made are left out.
        for (int score = 500; score <= 20000; score += 100) {
            const std::string log = MakeGameLog(1234, static_cast<std::uint32_t>(score));
            if (!log.empty()) made.emplace_back(score, FormEncode(log));
        }
        return made;
    }();
    return games;
}

// n must not be negative. With 196 games, n = 200 wraps to index 4.
int GameScore(int n) {
    return Games()[static_cast<std::size_t>(n) % Games().size()].first;
}

std::string ResultBody(int account, std::int64_t tour, int n) {
    // Each account plays its games a second later than the one before: the server takes a log
    // once, for one account.
    static std::mutex mutex;
    // Keyed by account and score, the only things a log depends on here. The lock is held while a
    // log is made, so each is made once.
    static std::map<std::pair<int, int>, std::string> logs;
    const int score = GameScore(n);
    std::string log;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string& made = logs[{account, score}];
        // Account 3 plays at 63; the time field below uses the same sum so that it agrees with the
        // log.
        if (made.empty())
            made = FormEncode(MakeGameLog(1234, static_cast<std::uint32_t>(score), 60 + account));
        log = made;
    }
    return GameBody("p" + std::to_string(account), "pw",
                    "cmd=setTourGame&tour=" + std::to_string(tour) +
                        "&score=" + std::to_string(score) + "&log=" + log +
                        "&time=" + MadeGameDays(60 + account));
}

ResultBurst SendResultsAtOnce(const std::vector<int>& ports, std::int64_t tour, int accounts,
                              int clients, int resultsEach,
                              const std::function<int(int)>& accountOf) {
    ResultBurst burst;
    burst.best.assign(accounts, 0);
    std::atomic<int> ready{0};
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // c is copied because the loop changes it; the rest may be held by reference since every
        // thread is joined before the return.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[c % ports.size()]);
            client.set_read_timeout(60);
            ready++;
            // Holds each client until all are ready, so that the requests really overlap.
            while (ready < clients)
                std::this_thread::yield();
            const int account = accountOf(c);
            for (int k = 0; k < resultsEach; ++k) {
                // Two primes spread clients and rounds over the games: client 1 in round 1 gets
                // 112648, which is index 144 of 196.
                const int n = c * 7919 + k * 104729;
                auto res = client.Post("/qorvel/qoGamePort.jsp", ResultBody(account, tour, n),
                                       "application/x-www-form-urlencoded");
                // Locked only after the reply is in, or the clients would send one after another.
                std::lock_guard<std::mutex> lock(mutex);
                if (res && res->body == "STATE=OK%")
                    burst.acknowledged++;
                else
                    burst.failures.push_back(res ? res->body : httplib::to_string(res.error()));
                // Counted even on failure, since a result may be stored although its reply was
                // lost.
                burst.best[account] = std::max(burst.best[account], GameScore(n));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    return burst;
}

std::map<std::string, long> ParseTable(const std::string& reply) {
    std::map<std::string, long> rows;
    // "P3#|1200#|12.5 <br>" gives P3 -> 1200; the last number is matched but dropped. A repeated
    // alias keeps its last score.
    std::regex row("([^#]+)#\\|([0-9]+)#\\|[0-9.]+ <br>");
    for (auto it = std::sregex_iterator(reply.begin(), reply.end(), row);
         it != std::sregex_iterator(); ++it)
        rows[(*it)[1]] = std::stol((*it)[2]);
    return rows;
}
