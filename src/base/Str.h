#pragma once
// The program's one text type: a value that owns its zero-terminated 16-bit characters.
// Copies are deep; a string passed by value belongs to the callee. Any thread may use its own
// strings; a string shared between threads needs the sharer's lock.

#include <cstdint>
#include <string>

class CStr {
public:
    CStr() = default;
    CStr(const char* narrow);  // one character per byte, sign-extended (0xE9 becomes 0xFFE9)
    CStr(const char16_t* wide);
    explicit CStr(std::int32_t value);  // formatted as "%i"
    explicit CStr(double value);        // formatted as "%f": 0.5 gives 0.500000
    CStr(const CStr& other) = default;
    CStr(CStr&& other) noexcept = default;
    ~CStr() = default;

    CStr& operator=(CStr other) noexcept;
    CStr& operator=(const char16_t* wide);  // safe with the string's own characters

    // The zero-terminated characters, valid until the string next changes.
    const char16_t* Chars() const { return text_.c_str(); }
    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    char16_t At(int index) const { return text_[static_cast<std::size_t>(index)]; }

    // Both finds count the result from the start of the string; -1 when there is none.
    int Find(char16_t c, int start = 0) const;
    int Find(CStr text, int start = 0) const;
    CStr Mid(int start, int count) const;  // a count of 0 runs to the end
    CStr Left(int count) const;

    // UTF-8 for the platform's narrow calls (file names, window title, standard error).
    std::string ToUtf8() const;
    static CStr FromUtf8(const std::string& utf8);

    friend CStr operator+(CStr a, CStr b);
    friend bool operator==(CStr a, CStr b);
    friend bool operator==(CStr a, const char16_t* b);
    friend bool operator!=(CStr a, CStr b) { return !(std::move(a) == std::move(b)); }

private:
    // Indices outside the string are outside the contract; they are clamped so they stay harmless.
    std::size_t Clamp(int index) const;

    std::u16string text_;
};
