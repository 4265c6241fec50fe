#pragma once
// The standings pages as HTML: the tournament list, a table a page of rows at a time with its
// page links and its "find a player" form, and the pub's screen with the way in for players.
// Every text from the store is escaped here.

#include <cstddef>
#include <string>
#include <vector>

#include "store/Store.h"

constexpr std::size_t kTablePageRows = 100;  // rows on one page of a table

// One page of a table, and what the page was asked with.
struct TablePageParts {
    const TournamentRecord& t;
    const std::vector<ResultRecord>& rows;  // the whole table, best first
    const std::vector<int>& ranks;          // of rows
    int state = 0;
    std::size_t page = 1;  // 1 on up
    std::size_t pages = 1;
    std::string unfound;  // a name the find form asked for and no row has; empty: none
};

std::string ListHtml(const std::vector<TournamentRecord>& list, const std::vector<int>& states);
std::string TablePageHtml(const TablePageParts& parts);
// The top rows (at most rowLimit), the time left, and joinAddress as text and as a QR code.
std::string ScreenHtml(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                       const std::vector<int>& ranks, int state, std::size_t rowLimit,
                       const std::string& joinAddress);
// A page for an address that names nothing: its heading, a line why, and a link on.
std::string MissingHtml(const std::string& heading, const std::string& why,
                        const std::string& linkHref, const std::string& linkText);
