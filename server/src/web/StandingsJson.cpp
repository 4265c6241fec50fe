/*
 * Builds JSON by appending strings, with no JSON library. TournamentFields writes its fields
 * without braces, so the list can wrap them per tournament and a table can add its slice and rows
 * to the same object. Titles, aliases and error messages go through JsonString, which supplies the
 * quotes.
 */
#include "web/StandingsJson.h"

#include <algorithm>

#include "store/Latin1Text.h"
#include "store/TextRules.h"
#include "web/TourState.h"
#include "web/WebText.h"

namespace {

std::string TournamentFields(const TournamentRecord& t, int state) {
    return "\"id\":" + std::to_string(t.id) + ",\"title\":" + JsonString(AsTheGameShows(t.title)) +
           ",\"start\":\"" + FormatIsoTime(t.start) + "\",\"end\":\"" + FormatIsoTime(t.end) +
           "\",\"state\":\"" + StateKey(state) + "\",\"players\":" + std::to_string(t.players);
}

}  // namespace

std::string ListJson(const std::vector<TournamentRecord>& list, const std::vector<int>& states) {
    std::string out = "{\"tournaments\":[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ",";
        out += "{" + TournamentFields(list[i], states[i]) + "}";
    }
    return out + "]}\n";
}

std::string TableJsonText(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                          const std::vector<int>& ranks, int state, std::size_t offset,
                          std::optional<std::size_t> limit) {
    std::string out = "{" + TournamentFields(t, state) + ",\"offset\":" + std::to_string(offset) +
                      ",\"limit\":" + (limit ? std::to_string(*limit) : "null") + ",\"rows\":[";
    // An offset past the end is clamped, not refused: with 120 rows, offset 250 and limit 50 give
    // from = to = 120 and an empty rows array, while the offset field still says 250. Without the
    // clamp, to - from would wrap below zero.
    const std::size_t from = std::min(offset, rows.size());
    const std::size_t to = limit ? std::min(rows.size(), from + *limit) : rows.size();
    out.reserve(out.size() + (to - from) * 90);
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ",";
        out += "{\"rank\":" + std::to_string(ranks[i]) +
               ",\"alias\":" + JsonString(AsTheGameShows(rows[i].alias)) +
               ",\"score\":" + std::to_string(rows[i].score) + ",\"played\":\"" +
               FormatIsoTime(PlayedAt(t, rows[i].days)) + "\"}";
    }
    return out + "]}\n";
}

std::string JsonError(const std::string& message) {
    return "{\"error\":" + JsonString(message) + "}\n";
}
