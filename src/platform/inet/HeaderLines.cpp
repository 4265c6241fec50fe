/*
 * Splits a header block at each LF and drops one CR before it, so both line endings give the same
 * result.
 */
#include "platform/inet/HeaderLines.h"

std::vector<std::string> HeaderLines(const std::string& headers) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < headers.size()) {
        std::size_t end = headers.find('\n', at);
        // Without a final LF the rest is the last line.
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}
