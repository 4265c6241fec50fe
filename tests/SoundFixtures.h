#pragma once
// Small sound resources made in memory: a RIFF wave and a four-channel ProTracker module.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline void PutLe(std::vector<unsigned char>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// One channel of 8-bit PCM: a tone of the given length.
inline std::vector<unsigned char> MakeWave(int rate, int milliseconds) {
    const std::uint32_t n = static_cast<std::uint32_t>(rate * milliseconds / 1000);
    std::vector<unsigned char> b;
    for (char c : std::string("RIFF"))
        b.push_back(static_cast<unsigned char>(c));
    PutLe(b, 36 + n, 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<unsigned char>(c));
    PutLe(b, 16, 4);
    PutLe(b, 1, 2);  // PCM
    PutLe(b, 1, 2);  // one channel
    PutLe(b, static_cast<std::uint32_t>(rate), 4);
    PutLe(b, static_cast<std::uint32_t>(rate), 4);
    PutLe(b, 1, 2);
    PutLe(b, 8, 2);
    for (char c : std::string("data"))
        b.push_back(static_cast<unsigned char>(c));
    PutLe(b, n, 4);
    for (std::uint32_t i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(128 + 100 * std::sin(i * 2 * 3.14159 * 440 / rate)));
    return b;
}

// Two orders of one pattern that plays a square-wave note every eight rows; restart at order 1.
// A quick one is one order at the fastest speed and tempo: a song of some 0.6 s.
inline std::vector<unsigned char> MakeModule(bool quick = false) {
    std::vector<unsigned char> b(1084, 0);
    const std::string title = "fixture";
    std::copy(title.begin(), title.end(), b.begin());
    const int sampleWords = 500;
    unsigned char* first = &b[20];
    first[22] = sampleWords >> 8;
    first[23] = sampleWords & 0xFF;
    first[25] = 64;  // volume
    first[29] = 1;   // repeat length of one word: no loop
    b[950] = 2;      // song length
    b[951] = 1;      // restart position
    b[952] = 0;
    b[953] = 0;
    b[1080] = 'M';
    b[1081] = '.';
    b[1082] = 'K';
    b[1083] = '.';
    std::vector<unsigned char> pattern(64 * 4 * 4, 0);
    for (int row = 0; row < 64; row += 8) {
        unsigned char* note = &pattern[static_cast<std::size_t>(row) * 16];
        const int period = 428;
        note[0] = static_cast<unsigned char>((period >> 8) & 0x0F);  // sample 1: high nibble 0
        note[1] = period & 0xFF;
        note[2] = 0x10;  // sample 1, no effect
    }
    if (quick) {
        b[950] = 1;
        b[951] = 0;
        pattern[2] = 0x1F;  // speed 1 tick a row
        pattern[3] = 0x01;
        pattern[6] = 0x0F;  // tempo 255
        pattern[7] = 0xFF;
    }
    b.insert(b.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < sampleWords * 2; ++i)
        b.push_back((i / 16) % 2 ? 0x50 : 0xB0);
    return b;
}
