#pragma once
// The standings as JSON for other programs: the tournament list, and a table whole or a slice of
// its rows. The fields are described in the README's API page and in server/api/.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

std::string ListJson(const std::vector<TournamentRecord>& list, const std::vector<int>& states);
// The rows from offset on, at most limit of them (none: all the rest); ranks are of rows.
std::string TableJsonText(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                          const std::vector<int>& ranks, int state, std::size_t offset,
                          std::optional<std::size_t> limit);
std::string JsonError(const std::string& message);
