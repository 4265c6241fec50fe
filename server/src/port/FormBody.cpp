/*
 * Walks a form body once, pair by pair, decoding name and value and keeping the pairs whose name
 * is known. The first problem ends the parse with ok still false, so callers look at ok before
 * they use fields.
 */
#include "port/FormBody.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Decode(const std::string& text, std::size_t begin, std::size_t end, std::string& out) {
    out.clear();
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie before end, so "%4" at the end of a value is broken and never
            // borrows from the next pair. "a%2Bb+c" gives "a+b c".
            if (i + 2 >= end) return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

const std::string* FormBody::Find(const std::string& name) const {
    auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

FormBody ParseFormBody(const std::string& body, const std::vector<FormField>& known) {
    FormBody form;
    std::string name, value;
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        if (end > pos) {
            std::size_t eq = body.find('=', pos);
            // An '=' beyond end belongs to a later pair. In "a&b=1" the name a gets an empty
            // value, as eq then equals end.
            if (eq == std::string::npos || eq > end) eq = end;
            if (!Decode(body, pos, eq, name) ||
                !Decode(body, eq < end ? eq + 1 : end, end, value)) {
                form.problem = "broken escape";
                return form;
            }
            for (const FormField& field : known) {
                if (name != field.name) continue;
                if (value.size() > field.maxBytes) {
                    form.problem = name + " too long";
                    return form;
                }
                // emplace leaves an existing entry alone and says so, which is how a repeated name
                // shows.
                if (!form.fields.emplace(name, value).second) {
                    form.problem = name + " given twice";
                    return form;
                }
            }
        }
        pos = end + 1;
    }
    form.ok = true;
    return form;
}
