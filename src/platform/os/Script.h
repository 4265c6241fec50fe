#pragma once
// A script that drives the program as a player would: one command a line, "#" starts a comment.
//   wait MS | tap X Y | down X Y | move X Y | up X Y | key NAME | text STRING | shot FILE | quit
//   focus lost | focus gained | minimize   (what the desktop does to the window)
// Points are screen pixels; key names are SDL's ("Escape", "Return", "A"), "Shift+" before one
// holds Shift with it. A text line types the rest of the line after one space, "#" and spaces
// included, as the keyboard's text input.

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { kWait, kTap, kDown, kMove, kUp, kKey, kText, kShot, kQuit, kWindow };
    Kind kind = Kind::kWait;
    int line = 0;
    std::uint32_t milliseconds = 0;
    int x = 0;
    int y = 0;
    std::int32_t key = 0;  // SDL key code; for kWindow, SDL's window event
    bool shift = false;    // a key pressed with Shift held
    std::string file;
    std::string text;  // UTF-8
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
