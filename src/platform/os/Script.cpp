/*
 * Turns script text into a checked list of commands, one line at a time. ReadLine strips the
 * comment and bounds the length; ParseLine splits the line into words, checks their count and
 * ranges, and appends the command. Load and Parse share this path and differ in where the text
 * comes from. Once there is input to read, both drop the earlier commands, and they stop at the
 * first bad line with the commands before it still in the list. Blank and comment lines are
 * counted too, so errors name the real line.
 */
#include "platform/os/Script.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>

namespace {

// Longer than any command needs, with a file name of the longest path the system allows.
constexpr std::size_t kMaxLine = 8192;
// How much of a bad word or line an error message quotes.
constexpr std::size_t kShownLength = 80;

std::string Shown(const std::string& text) {
    return text.size() <= kShownLength ? text : text.substr(0, kShownLength) + "...";
}

// A text line types the rest of its line as it stands, "#" included.
bool IsTextLine(const std::string& line) {
    const auto start = line.find_first_not_of(" \t");
    return start != std::string::npos && line.compare(start, 5, "text ") == 0;
}

// One line without its comment. Keeps at most one character more than kMaxLine, so that an
// overlong line is seen without holding it all. False at the end of the input.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false, comment = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') return true;
        // The test looks at what came before the "#": in "text #1" that is "text ", so the "#"
        // stays, while in "tap 1 2 # go" it starts a comment.
        if (c == '#' && !IsTextLine(line)) comment = true;
        // Growth stops at 8193 characters, one past kMaxLine, which is what makes ParseLine reject
        // the line; the rest is still read up to the newline.
        if (!comment && line.size() <= kMaxLine) line += static_cast<char>(c);
    }
    // A last line without a newline still counts, while a final newline is not followed by one
    // more empty line.
    return any;
}

bool ParseNumber(const std::string& word, long low, long high, long& value) {
    if (word.empty()) return false;
    // strtol sets errno on overflow but does not clear it, so an old value would fail a good
    // number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    // end must reach the end of the word, so "12x" is refused rather than read as 12.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

bool CScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    // Line by line: a bad line is told before the rest of a long file is read.
    commands_.clear();
    std::string line;
    for (int number = 1; ReadLine(in, line); ++number)
        if (!ParseLine(line, number, path, error)) return false;
    // ReadLine returns false both at the end and on a read error; bad() tells them apart.
    if (in.bad()) {
        error = path + ": cannot read the script";
        return false;
    }
    return true;
}

bool CScript::Parse(const std::string& text, const std::string& name, std::string& error) {
    commands_.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; ReadLine(lines, line); ++number)
        if (!ParseLine(line, number, name, error)) return false;
    return true;
}

bool CScript::ParseLine(const std::string& line, int number, const std::string& name,
                        std::string& error) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    if (line.size() > kMaxLine) {
        error = where + "a line of more than " + std::to_string(kMaxLine) + " characters: '" +
                Shown(line) + "'";
        return false;
    }
    ScriptCommand c;
    c.line = number;
    if (IsTextLine(line)) {
        // Only blanks come before the verb, so the first "text " found is the verb itself. Load
        // reads in binary, so a Windows line ending leaves a carriage return to drop here; in
        // other commands the word split takes it as white space.
        std::string text = line.substr(line.find("text ") + 5);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // An empty text falls through to the word split and gets its error from the "text" branch
        // below.
        if (!text.empty()) {
            c.kind = ScriptCommand::Kind::kText;
            c.text = text;
            commands_.push_back(c);
            return true;
        }
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if (w.empty()) return true;

    const std::string& verb = w[0];
    // count leaves out the verb: "tap 10 20" is three words for a count of 2.
    auto expect = [&](std::size_t count, const char* form) {
        if (w.size() == count + 1) return true;
        error = where + "'" + Shown(verb) + "' takes " + form;
        return false;
    };
    // Reads w[1] and w[2], so expect must have passed with a count of 2 first; the || at the call
    // keeps that order.
    auto point = [&]() {
        long x = 0, y = 0;
        if (!ParseNumber(w[1], 0, 319, x) || !ParseNumber(w[2], 0, 239, y)) {
            error = where + "a point is X from 0 to 319 and Y from 0 to 239, not '" +
                    Shown(w[1] + " " + w[2]) + "'";
            return false;
        }
        c.x = static_cast<int>(x);
        c.y = static_cast<int>(y);
        return true;
    };

    if (verb == "wait") {
        long ms = 0;
        if (!expect(1, "MS")) return false;
        if (!ParseNumber(w[1], 0, 86400000, ms)) {
            error = where + "'" + Shown(w[1]) + "' is not a number of milliseconds";
            return false;
        }
        c.kind = ScriptCommand::Kind::kWait;
        c.milliseconds = static_cast<std::uint32_t>(ms);
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
        if (!expect(2, "X Y") || !point()) return false;
        c.kind = verb == "tap"    ? ScriptCommand::Kind::kTap
                 : verb == "down" ? ScriptCommand::Kind::kDown
                 : verb == "move" ? ScriptCommand::Kind::kMove
                                  : ScriptCommand::Kind::kUp;
    } else if (verb == "key") {
        if (w.size() < 2) {
            error = where + "'key' takes NAME";
            return false;
        }
        std::string name = w[1];  // some are two words: "Keypad Enter"
        for (std::size_t i = 2; i < w.size(); ++i)
            name += " " + w[i];
        const std::string shiftPrefix = "Shift+";
        // A bare "Shift+" is not longer than the prefix, so it goes whole to the name lookup.
        if (name.size() > shiftPrefix.size() &&
            name.compare(0, shiftPrefix.size(), shiftPrefix) == 0) {
            c.shift = true;
            name.erase(0, shiftPrefix.size());
        }
        c.kind = ScriptCommand::Kind::kKey;
        c.key = SDL_GetKeyFromName(name.c_str());
        if (c.key == SDLK_UNKNOWN) {
            error = where + "'" + Shown(name) + "' is not a key name";
            return false;
        }
    } else if (verb == "text") {
        // Reached when nothing follows the verb, or when a tab stands in place of the space that
        // IsTextLine wants.
        error = where + "'text' takes STRING";
        return false;
    } else if (verb == "shot") {
        if (!expect(1, "FILE")) return false;
        c.kind = ScriptCommand::Kind::kShot;
        c.file = w[1];
    } else if (verb == "focus") {
        if (!expect(1, "lost or gained")) return false;
        if (w[1] != "lost" && w[1] != "gained") {
            error = where + "'focus' takes lost or gained, not '" + Shown(w[1]) + "'";
            return false;
        }
        c.kind = ScriptCommand::Kind::kWindow;
        c.key = w[1] == "lost" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    } else if (verb == "minimize") {
        if (!expect(0, "nothing")) return false;
        c.kind = ScriptCommand::Kind::kWindow;
        c.key = SDL_WINDOWEVENT_MINIMIZED;
    } else if (verb == "quit") {
        if (!expect(0, "nothing")) return false;
        c.kind = ScriptCommand::Kind::kQuit;
    } else {
        error = where + "unknown command '" + Shown(verb) + "'";
        return false;
    }
    commands_.push_back(c);
    return true;
}
