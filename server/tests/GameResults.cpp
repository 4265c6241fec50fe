#include "GameResults.h"

#include <regex>

#include "GameLogMaker.h"
#include "ServerFixture.h"

std::string Alias(int i) {
    return "P" + std::to_string(i);
}

const std::vector<std::pair<int, std::string>>& Games() {
    static const std::vector<std::pair<int, std::string>> games = [] {
        std::vector<std::pair<int, std::string>> made;
        for (int score = 500; score <= 20000; score += 100) {
            const std::string log = MakeGameLog(1234, static_cast<std::uint32_t>(score));
            if (!log.empty()) made.emplace_back(score, FormEncode(log));
        }
        return made;
    }();
    return games;
}

int GameScore(int n) {
    return Games()[static_cast<std::size_t>(n) % Games().size()].first;
}

std::string ResultBody(int account, std::int64_t tour, int n) {
    const auto& game = Games()[static_cast<std::size_t>(n) % Games().size()];
    return GameBody("p" + std::to_string(account), "pw",
                    "cmd=setTourGame&tour=" + std::to_string(tour) + "&score=" +
                        std::to_string(game.first) + "&log=" + game.second + "&time=0.000010");
}

std::map<std::string, long> ParseTable(const std::string& reply) {
    std::map<std::string, long> rows;
    std::regex row("([^#]+)#\\|([0-9]+)#\\|[0-9.]+ <br>");
    for (auto it = std::sregex_iterator(reply.begin(), reply.end(), row);
         it != std::sregex_iterator(); ++it)
        rows[(*it)[1]] = std::stol((*it)[2]);
    return rows;
}
