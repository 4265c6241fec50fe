/*
 * Turns one AccessEntry into a single line of text and writes it to standard error.
 * FormatAccessLine builds the text from its arguments alone, with Quoted and OrDash shaping the
 * fields; WriteAccessLine adds the current time and the newline. The mutex is the one piece of
 * shared state.
 */
#include "http/AccessLog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "store/TextRules.h"

namespace {

// A garbled request line can be kilobytes long; its start is enough to recognise it.
constexpr std::size_t kMaxQuoted = 200;

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that a byte such as 0xE9 prints as \xE9; a negative char would be sign-extended
    // to eight hex digits and not fit in escape. A newline comes out as \x0A and a quote as \x22.
    for (unsigned char c : text.substr(0, kMaxQuoted)) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    if (text.size() > kMaxQuoted) out += "...";
    return out + "\"";
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

}  // namespace

std::string FormatAccessLine(const AccessEntry& entry, long long unixSeconds) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", entry.milliseconds);
    std::string line = FormatIsoTime(unixSeconds) + " method=" + Quoted(entry.method) +
                       " path=" + Quoted(entry.path) + " status=" + std::to_string(entry.status) +
                       " cmd=" + OrDash(entry.cmd) + " state=" + OrDash(entry.state) + " ms=" + ms +
                       " peer=" + OrDash(entry.peer);
    if (!entry.source.empty()) line += " source=" + Quoted(entry.source);
    if (!entry.reason.empty()) line += " reason=" + Quoted(entry.reason);
    return line;
}

void WriteAccessLine(const AccessEntry& entry) {
    static std::mutex mutex;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Built before the lock is taken, so threads wait for each other only during the write.
    const std::string line =
        FormatAccessLine(entry, std::chrono::duration_cast<std::chrono::seconds>(now).count()) +
        "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
