#include "platform/registry/WalCheck.h"

#include <cstdint>
#include <fstream>
#include <system_error>
#include <filesystem>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;

std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | p[3];
}

// SQLite's running checksum over 32-bit words taken in the byte order the journal names.
struct Checksum {
    bool bigEndian;
    std::uint32_t s0 = 0, s1 = 0;

    void Add(const unsigned char* p, std::size_t bytes) {
        for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
            s0 += Word(p + i) + s1;
            s1 += Word(p + i + 4) + s0;
        }
    }
    std::uint32_t Word(const unsigned char* p) const {
        return bigEndian ? BigEndian(p)
                         : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                               (std::uint32_t{p[1]} << 8) | p[0];
    }
    bool Matches(const unsigned char* stored) const {
        return BigEndian(stored) == s0 && BigEndian(stored + 4) == s1;
    }
};

bool ValidPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

std::string CWalCheck::Damage(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string journal = file + "-wal";
    if (!fs::is_regular_file(journal, error)) return "";
    std::ifstream in(journal, std::ios::binary);
    std::vector<unsigned char> header(kHeaderBytes);
    if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes)) return "";
    // A journal beside an empty or missing file is thrown away by SQLite, whatever it holds.
    const auto mainSize = fs::file_size(file, error);
    const bool mainEmpty = error || mainSize == 0;

    const std::uint32_t magic = BigEndian(header.data());
    const std::uint32_t pageSize = BigEndian(header.data() + 8);
    Checksum sum{magic == 0x377f0683};
    sum.Add(header.data(), 24);
    const std::uint64_t journalSize = fs::file_size(journal, error);
    if ((magic & ~1u) != 0x377f0682 || !ValidPageSize(pageSize) || !sum.Matches(header.data() + 24))
        return journalSize > kHeaderBytes ? "its journal " + journal + " has a broken header"
                                          : "";
    std::vector<unsigned char> frame(kFrameHeaderBytes + pageSize);
    bool anyFrame = false;
    long broken = 0;  // the first frame whose checksum fails
    for (long index = 1; in.read(reinterpret_cast<char*>(frame.data()),
                                 static_cast<std::streamsize>(frame.size()));
         ++index) {
        // A frame of an earlier run of the journal ends this run.
        if (BigEndian(frame.data() + 8) != BigEndian(header.data() + 16) ||
            BigEndian(frame.data() + 12) != BigEndian(header.data() + 20))
            break;
        // A kill between a frame's header and its page leaves the header over an earlier
        // run's page: a failing last frame is an unfinished write. One with frames of the
        // same run after it is damage.
        if (broken) return "frame " + std::to_string(broken) + " of " + journal + " is damaged";
        sum.Add(frame.data(), 8);
        sum.Add(frame.data() + kFrameHeaderBytes, pageSize);
        if (!sum.Matches(frame.data() + 16)) broken = index;
        anyFrame = true;
    }
    if (anyFrame && mainEmpty) return "it is empty beside " + journal;
    return "";
}
