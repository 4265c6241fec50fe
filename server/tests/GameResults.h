#pragma once
// Results of real games for the load tests: scores with logs the replay accepts (seed 1234),
// the bodies that send them, and the rows of a table reply.

#include <cstdint>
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
// alias -> score of the reply's rows
std::map<std::string, long> ParseTable(const std::string& reply);
