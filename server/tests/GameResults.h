#pragma once
// Results of real games for the load tests: scores with logs the replay accepts (seed 1234, the
// tournament begun at least an hour ago), the bodies that send them, many clients sending them
// at once, and the rows of a table reply.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

std::string Alias(int i);  // the alias of account "p<i>"
// Scores that real games can make, ascending, each with its form-encoded log.
const std::vector<std::pair<int, std::string>>& Games();
// The n-th of the games, round and round.
int GameScore(int n);
std::string ResultBody(int account, std::int64_t tour, int n);
// What results sent by many clients at once came to.
struct ResultBurst {
    int acknowledged = 0;
    std::vector<int> best;              // by account: the best score sent, acknowledged or not
    std::vector<std::string> failures;  // each reply but "STATE=OK%", or the client's error
};

// clients clients on 127.0.0.1, all started before the first sends, each sending resultsEach
// results of tournament tour in turn: client c on ports[c % ports.size()], for account
// accountOf(c) of accounts.
ResultBurst SendResultsAtOnce(const std::vector<int>& ports, std::int64_t tour, int accounts,
                              int clients, int resultsEach,
                              const std::function<int(int)>& accountOf);

// alias -> score of the reply's rows
std::map<std::string, long> ParseTable(const std::string& reply);
