/*
 * Puts a small compose table on disk and directs the input method to it through an environment
 * variable. Use first gives way to a table of the player's, then compares the file in dir with the
 * built-in text and rewrites it only when they differ. The variable is set last, once the file is
 * known to be in place, so a failed write leaves the environment as it was.
 */
#include "platform/os/ComposeTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The sequences of the system's table whose result is a character the game's fields take.
const char* const kTable =
    "# The sequences that give the characters Frothex's text fields take; written by the game.\n"
    "<dead_tilde> <space> : \"~\" asciitilde\n"
    "<dead_tilde> <dead_tilde> : \"~\" asciitilde\n"
    "<Multi_key> <minus> <space> : \"~\" asciitilde\n"
    "<Multi_key> <space> <minus> : \"~\" asciitilde\n"
    "<dead_acute> <space> : \"'\" apostrophe\n"
    "<dead_grave> <space> : \"`\" grave\n"
    "<dead_grave> <dead_grave> : \"`\" grave\n"
    "<dead_circumflex> <space> : \"^\" asciicircum\n"
    "<dead_circumflex> <dead_circumflex> : \"^\" asciicircum\n"
    "<Multi_key> <greater> <space> : \"^\" asciicircum\n"
    "<Multi_key> <space> <greater> : \"^\" asciicircum\n"
    "<dead_diaeresis> <space> : \"\\\"\" quotedbl\n"
    "<Multi_key> <slash> <slash> : \"\\\\\" backslash\n"
    "<Multi_key> <slash> <less> : \"\\\\\" backslash\n"
    "<Multi_key> <less> <slash> : \"\\\\\" backslash\n"
    "<Multi_key> <plus> <plus> : \"#\" numbersign\n"
    "<Multi_key> <A> <T> : \"@\" at\n"
    "<Multi_key> <parenleft> <parenleft> : \"[\" bracketleft\n"
    "<Multi_key> <parenright> <parenright> : \"]\" bracketright\n"
    "<Multi_key> <parenleft> <minus> : \"{\" braceleft\n"
    "<Multi_key> <minus> <parenleft> : \"{\" braceleft\n"
    "<Multi_key> <parenright> <minus> : \"}\" braceright\n"
    "<Multi_key> <minus> <parenright> : \"}\" braceright\n"
    "<Multi_key> <slash> <asciicircum> : \"|\" bar\n"
    "<Multi_key> <asciicircum> <slash> : \"|\" bar\n"
    "<Multi_key> <V> <L> : \"|\" bar\n"
    "<Multi_key> <L> <V> : \"|\" bar\n"
    "<Multi_key> <v> <l> : \"|\" bar\n"
    "<Multi_key> <l> <v> : \"|\" bar\n"
    "<Multi_key> <L> <T> : \"<\" less\n"
    "<Multi_key> <l> <t> : \"<\" less\n"
    "<Multi_key> <G> <T> : \">\" greater\n"
    "<Multi_key> <g> <t> : \">\" greater\n"
    "<dead_belowcomma> <dead_belowcomma> : \",\" comma\n"
    "<dead_belowcomma> <space> : \",\" comma\n"
    "<dead_currency> <S> : \"$\" dollar\n"
    "<dead_stroke> <dead_stroke> : \"/\" slash\n"
    "<dead_stroke> <space> : \"/\" slash\n";

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// The player's own tables, where the input methods look for them.
bool PlayerHasTable(const std::string& home) {
    // Any non-empty value counts, whether or not its file exists. After Use has succeeded, its own
    // setting is found here, so a second call in the same process returns false.
    const char* chosen = std::getenv("XCOMPOSEFILE");
    if (chosen && *chosen) return true;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configDir = config && *config ? config : home + "/.config";
    return (!home.empty() && Exists(home + "/.XCompose")) || Exists(configDir + "/XCompose");
}

// A missing or unreadable file reads as an empty string, which differs from the table and so leads
// to a rewrite. Comparing the whole text also catches a cut-off or outdated copy.
bool HoldsTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) ==
           kTable;
}

}  // namespace

const char* CComposeTable::Text() {
    return kTable;
}

bool CComposeTable::Use(const std::string& dir, const std::string& home) {
#if defined(__EMSCRIPTEN__)
    (void)dir;
    (void)home;
    return false;  // the browser composes the characters itself
#else
    if (dir.empty() || PlayerHasTable(home)) return false;
    const std::string path = dir + "/compose";
    if (!HoldsTable(path)) {
        // Written whole beside it, then put in place: an input method never reads half a table.
        const std::string part = path + ".new";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << kTable;
        // Closing flushes the buffered text, so a full disk may show only here; the stream is
        // therefore tested after the close, not before.
        out.close();
        std::error_code failed;
        if (out) std::filesystem::rename(part, path, failed);
        // When the stream failed, the rename was skipped and failed is still clear, so both must
        // be checked.
        if (!out || failed) {
            std::filesystem::remove(part, failed);
            return false;
        }
    }
    // The overwrite flag matters when the variable exists but is empty, which PlayerHasTable
    // treats as not set.
    return setenv("XCOMPOSEFILE", path.c_str(), 1) == 0;
#endif
}
