#include "platform/gapi/GifCodes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMostCodes = 4096;  // codes are at most 12 bits wide

// Reads codes of a given width from the bytes, lowest bit first.
class CodeReader {
public:
    explicit CodeReader(const std::vector<std::uint8_t>& data) : data_(data) {}
    // False when the data ends before a whole code.
    bool Next(int width, int& code) {
        while (bits_ < width) {
            if (at_ == data_.size()) return false;
            buffer_ |= static_cast<std::uint32_t>(data_[at_++]) << bits_;
            bits_ += 8;
        }
        code = static_cast<int>(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return true;
    }

private:
    const std::vector<std::uint8_t>& data_;
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

bool Fail(std::string& reason, const char* why) {
    reason = why;
    return false;
}

}  // namespace

// Every string a code names has already been written out once: the string of the code before
// it, then the first index of the one after. So a code is kept as where its string lies in
// the indices already written and how long it is, and its string is copied from there.
bool CGifCodes::Unpack(const std::vector<std::uint8_t>& data, int minimumCodeSize,
                       std::vector<std::uint8_t>& indices, std::string& reason) {
    if (minimumCodeSize < 1 || minimumCodeSize > 8)
        return Fail(reason, "the picture's code size is not one a GIF has");
    const int clear = 1 << minimumCodeSize, endOfData = clear + 1;
    std::vector<std::uint32_t> at(kMostCodes);
    std::vector<std::uint16_t> length(kMostCodes, 1);
    CodeReader reader(data);
    std::uint8_t* const first = indices.data();
    const std::size_t size = indices.size();
    std::size_t out = 0, previousAt = 0;
    int width = minimumCodeSize + 1, next = clear + 2, previous = -1, code = 0;
    while (out < size) {
        if (!reader.Next(width, code)) return Fail(reason, "the picture's data ends too early");
        if (code == clear) {
            width = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == endOfData) return Fail(reason, "the picture's data ends too early");
        if (code > clear && (previous < 0 || code > next))
            return Fail(reason, "the picture's data is damaged");
        // The new code: the string before, and the first index of this one. When this code
        // is the one being defined, that first index is the string before's own first.
        const bool adds = previous >= 0 && next < kMostCodes;
        if (adds) {
            at[next] = static_cast<std::uint32_t>(previousAt);
            length[next] = static_cast<std::uint16_t>(length[previous] + 1);
        }
        if (code < clear) {
            first[out] = static_cast<std::uint8_t>(code);
            previousAt = out++;
        } else {
            const std::size_t from = at[code];
            const std::size_t n = std::min<std::size_t>(length[code], size - out);
            if (from + n <= out) {
                std::memcpy(first + out, first + from, n);
            } else {  // the string being defined: it ends with the index it starts with
                for (std::size_t i = 0; i < n; ++i)
                    first[out + i] = first[from + i];
            }
            previousAt = out;
            out += n;
        }
        previous = code;
        if (adds && ++next == (1 << width) && width < 12) ++width;
    }
    return true;
}
