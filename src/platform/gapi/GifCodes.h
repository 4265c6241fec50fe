#pragma once
// The variable-length codes of a GIF picture's data, unpacked into its colour indices: each
// code names a string of indices, the strings built as the codes come, with the widths and the
// restarts a GIF's writer uses. Any thread.

#include <cstdint>
#include <string>
#include <vector>

class CGifCodes {
public:
    // Fills indices (already sized to the picture) from the data of the picture's blocks.
    // False, with the reason, when a code names no string yet or the data ends before the
    // picture does; data past the picture's last index is ignored.
    static bool Unpack(const std::vector<std::uint8_t>& data, int minimumCodeSize,
                       std::vector<std::uint8_t>& indices, std::string& reason);
};
