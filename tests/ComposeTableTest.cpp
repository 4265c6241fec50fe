/*
 * Checks the compose table the game carries against the system's own, and checks when the game
 * puts its table to use. AsciiSequences reduces both texts to sets in one form, so spacing, order
 * and comments don't count in the comparison. The other tests call CComposeTable::Use on temporary
 * directories and look at its result, the file written and XCOMPOSEFILE. That variable belongs to
 * the whole process, so ScopedEnv restores it after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "platform/os/ComposeTable.h"

namespace {

const char* const kSystemTable = "/usr/share/X11/locale/en_US.UTF-8/Compose";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sequences of a compose file whose result is one printable ASCII character, each as its
// keys and its quoted result with single spaces, comments left out.
std::set<std::string> AsciiSequences(const std::string& text) {
    // The result is one character from space to ~, with backslash and quote only in their escaped
    // form. White space must follow the closing quote, so a line that ends right there is passed
    // over.
    static const std::regex kLine(R"re(^(<[^:]*>)\s*:\s*("(?:[ -!#-\[\]-~]|\\\\|\\")")\s.*$)re");
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, kLine)) continue;
        // Runs of blanks between keys shrink to one: "<a>   <b> : "c" x" is stored as "<a> <b> :
        // "c"".
        const std::string keys = std::regex_replace(m[1].str(), std::regex(R"(\s+)"), " ");
        found.insert(std::regex_replace(keys, std::regex(R"(\s+$)"), "") + " : " + m[2].str());
    }
    return found;
}

// Sets an environment variable for one test, and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, since getenv's pointer may not survive
        // setenv; had_ tells an empty value from none.
        if (const char* was = std::getenv(name)) was_ = was, had_ = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_, was_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string was_;
    bool had_ = false;
};

}  // namespace

TEST(ComposeTable, HoldsTheSystemsSequencesThatGiveAsciiAndNoOthers) {
    if (!std::filesystem::exists(kSystemTable))
        GTEST_SKIP() << kSystemTable << " is missing (libx11-data)";
    const std::set<std::string> ours = AsciiSequences(CComposeTable::Text());
    EXPECT_EQ(ours, AsciiSequences(ReadText(kSystemTable)));
    // Every line of ours but the heading is a sequence.
    std::istringstream lines(CComposeTable::Text());
    int sequences = 0;
    // An empty line counts too, as line[0] is then the terminating null.
    for (std::string line; std::getline(lines, line);)
        if (line[0] != '#') ++sequences;
    // A repeated sequence, or a line the pattern rejects, makes this count larger than the set.
    EXPECT_EQ(sequences, static_cast<int>(ours.size()));
    // Without a floor, two empty sets would pass as equal.
    EXPECT_GE(sequences, 30);
}

TEST(ComposeTable, IsUsedUnlessThePlayerHasATableOfTheirOwn) {
    struct Case {
        const char* name;
        const char* chosenFile;  // XCOMPOSEFILE, null when unset
        const char* ownTable;    // a file the player keeps, under home; null for none
        const char* oldTable;    // what the data directory holds already; null for nothing
        bool used;
    };
    const Case kCases[] = {
        {"a first start", nullptr, nullptr, nullptr, true},
        {"a table of an older game is written anew", nullptr, nullptr, "<Multi_key> <a> : \"b\"\n",
         true},
        {"an empty XCOMPOSEFILE chooses nothing", "", nullptr, nullptr, true},
        {"XCOMPOSEFILE is the player's choice", "/somewhere/Compose", nullptr, nullptr, false},
        {"~/.XCompose", nullptr, ".XCompose", nullptr, false},
        {"~/.config/XCompose", nullptr, ".config/XCompose", nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir home, data;
        ScopedEnv chosen("XCOMPOSEFILE", c.chosenFile);
        // A value from the tester's own session could otherwise decide the case.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        if (c.ownTable) {
            const std::filesystem::path own = home.Path() + "/" + c.ownTable;
            std::filesystem::create_directories(own.parent_path());
            std::ofstream(own) << "include \"%L\"\n";
        }
        const std::string table = data.Path() + "/compose";
        if (c.oldTable) std::ofstream(table) << c.oldTable;
        EXPECT_EQ(CComposeTable::Use(data.Path(), home.Path()), c.used);
        const char* now = std::getenv("XCOMPOSEFILE");
        if (c.used) {
            EXPECT_EQ(ReadText(table), CComposeTable::Text());
            EXPECT_STREQ(now, table.c_str());
            EXPECT_FALSE(std::filesystem::exists(table + ".new"));
        } else {
            // No case with used false starts with an old table, so a file here could only come
            // from Use.
            EXPECT_FALSE(std::filesystem::exists(table));
            // "unset" stands in for null on both sides, as a std::string can't be built from null.
            EXPECT_EQ(now ? std::string(now) : "unset", c.chosenFile ? c.chosenFile : "unset");
        }
    }
}

TEST(ComposeTable, ADataDirectoryThatCannotBeWrittenLeavesTheSystemsTable) {
    TempDir home;
    ScopedEnv chosen("XCOMPOSEFILE", nullptr);
    // Directories can't be created under /proc, even by root, and the empty home rules out a
    // player's table as the reason for false.
    EXPECT_FALSE(CComposeTable::Use("/proc/no-such-place", home.Path()));
    EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
}
