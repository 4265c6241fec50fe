#pragma once
// An application/x-www-form-urlencoded body cut into the fields the game port knows. Unknown
// names are ignored; a known name given twice, a value over its limit or a broken "%" escape
// make the whole body a bad request.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct FormField {
    const char* name;
    std::size_t maxBytes;  // of the decoded value
};

struct FormBody {
    bool ok = false;
    std::string problem;  // for the access log when not ok; never holds a value
    std::map<std::string, std::string> fields;

    const std::string* Find(const std::string& name) const;
};

FormBody ParseFormBody(const std::string& body, const std::vector<FormField>& known);
