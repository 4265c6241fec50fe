#pragma once
// A statement written with SQLite's placeholders (? or ?N) in PostgreSQL's ($N), made once:
// the connection names each prepared statement by its text's address, so a CPgText lives as
// long as the program, at namespace scope. Question marks inside quotes stay.

#include <string>

class CPgText {
public:
    explicit CPgText(const char* sql, const char* suffix = "");
    operator const char*() const { return text_.c_str(); }

private:
    std::string text_;
};
