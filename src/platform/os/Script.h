#pragma once
// A script that drives the program as a player would: one command a line, "#" starts a comment.
//   wait MS | tap X Y | down X Y | move X Y | up X Y | key NAME | shot FILE | quit
// Points are screen pixels; key names are SDL's ("Escape", "Return", "A").

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { kWait, kTap, kDown, kMove, kUp, kKey, kShot, kQuit };
    Kind kind = Kind::kWait;
    int line = 0;
    std::uint32_t milliseconds = 0;
    int x = 0;
    int y = 0;
    std::int32_t key = 0;  // SDL key code
    std::string file;
};

class CScript {
public:
    // Reads and checks the file line by line; on failure error names the file and the line
    // and quotes at most the first 80 characters of what is wrong.
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    const std::vector<ScriptCommand>& Commands() const { return commands_; }

private:
    bool ParseLine(const std::string& line, int number, const std::string& name,
                   std::string& error);

    std::vector<ScriptCommand> commands_;
};
