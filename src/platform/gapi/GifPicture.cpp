/*
 * Turns the bytes of a GIF into rows of 32-bit colours. Read checks the signature, takes the
 * file's colour table and steps over extensions to the first picture; ReadFrame then joins that
 * picture's data blocks, has CGifCodes unpack them into indices, and Paint looks each index up in
 * the palette. The helpers move the shared read position forward and check it against the end
 * before they read. Size and pixels are set only after unpacking succeeds, so a failed Read leaves
 * the picture empty.
 */
#include "platform/gapi/GifPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/gapi/GifCodes.h"

namespace {

constexpr std::size_t kMostPixels = std::size_t{4096} * 4096;

int Word(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// A table of 2 << (flags & 7) colours at at, when the flags' top bit says there is one.
bool ReadPalette(const std::uint8_t*& at, const std::uint8_t* end, int flags,
                 std::uint32_t* palette) {
    // Without a table this succeeds and leaves both the position and the palette untouched.
    if (!(flags & 0x80)) return true;
    // Flags of 0x81 give 2 << 1 = 4 colours, which take 12 bytes.
    const int count = 2 << (flags & 7);
    if (end - at < 3 * count) return false;
    // Blackens the entries past a short table, so that an index beyond it still reads a defined
    // colour; ReadFrame passes an array it has not initialised.
    std::fill(palette, palette + 256, 0u);
    for (int i = 0; i < count; ++i, at += 3)
        palette[i] = at[0] | (at[1] << 8) | (static_cast<std::uint32_t>(at[2]) << 16);
    return true;
}

// Steps over a chain of data blocks, appending their bytes to data when it is given.
bool ReadBlocks(const std::uint8_t*& at, const std::uint8_t* end, std::vector<std::uint8_t>* data) {
    // Each block is a length byte and that many bytes, and a length of 0 ends the chain: 2, 5, 6,
    // 0 appends 5 and 6.
    for (;;) {
        if (at >= end) return false;
        const int length = *at++;
        if (length == 0) return true;
        if (end - at < length) return false;
        if (data) data->insert(data->end(), at, at + length);
        at += length;
    }
}

bool Fail(std::string& reason, const char* why) {
    reason = why;
    return false;
}

}  // namespace

bool CGifPicture::IsGif(const void* bytes, std::size_t size) {
    return size >= 6 &&
           (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

bool CGifPicture::Read(const void* bytes, std::size_t size, std::string& reason) {
    width_ = height_ = 0;
    pixels_.clear();
    // The fixed header is 13 bytes, with the flags at offset 10.
    if (!IsGif(bytes, size) || size < 13) return Fail(reason, "not a GIF file");
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    const std::uint8_t* end = at + size;
    std::uint32_t palette[256] = {};
    const int flags = at[10];
    at += 13;
    const bool hasPalette = (flags & 0x80) != 0;
    if (!ReadPalette(at, end, flags, palette)) return Fail(reason, "the colour table is cut short");
    for (;;) {
        if (at >= end) return Fail(reason, "the file ends before its first picture");
        switch (*at++) {
            case 0x2C:
                return ReadFrame(at, end, hasPalette ? palette : nullptr, reason);
            case 0x21:  // an extension: its label, then its blocks
                if (at >= end || !ReadBlocks(++at, end, nullptr))
                    return Fail(reason, "an extension is cut short");
                break;
            case 0x3B:
                return Fail(reason, "the file holds no picture");
            default:
                return Fail(reason, "the file is damaged");
        }
    }
}

bool CGifPicture::ReadFrame(const std::uint8_t* at, const std::uint8_t* end,
                            const std::uint32_t* palette, std::string& reason) {
    // Nine bytes of descriptor and at least one byte after them.
    if (end - at < 10) return Fail(reason, "the picture's descriptor is cut short");
    const int w = Word(at + 4), h = Word(at + 6), flags = at[8];
    at += 9;
    if (w == 0 || h == 0) return Fail(reason, "the picture is empty");
    // Tested before the indices are allocated, since two 16-bit sizes could ask for almost 4 GiB
    // of them.
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > kMostPixels)
        return Fail(reason, "the picture is too large");
    // Declared at this level because palette may point to it until Paint returns.
    std::uint32_t local[256];
    if (flags & 0x80) {
        if (!ReadPalette(at, end, flags, local))
            return Fail(reason, "the colour table is cut short");
        palette = local;
    }
    if (!palette) return Fail(reason, "the picture has no colour table");
    if (at >= end) return Fail(reason, "the picture's data is missing");
    const int minimumCodeSize = *at++;
    std::vector<std::uint8_t> data;
    // A code may straddle two blocks, so they are joined before unpacking.
    if (!ReadBlocks(at, end, &data)) return Fail(reason, "the picture's data is cut short");
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (!CGifCodes::Unpack(data, minimumCodeSize, indices, reason)) return false;
    // Paint relies on both sizes, so they are set before it runs.
    width_ = w;
    height_ = h;
    Paint(indices, palette, (flags & 0x40) != 0);
    return true;
}

void CGifPicture::Paint(const std::vector<std::uint8_t>& indices, const std::uint32_t* palette,
                        bool interlaced) {
    pixels_.resize(indices.size());
    const std::size_t w = static_cast<std::size_t>(width_);
    // An interlaced picture stores every eighth row from 0, every eighth from 4, every fourth
    // from 2, then every second from 1.
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    const std::uint8_t* from = indices.data();
    // The source advances row by row while y jumps: with 10 interlaced rows the passes fill 0, 8,
    // then 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        const int start = interlaced ? kPassStart[pass] : 0,
                  step = interlaced ? kPassStep[pass] : 1;
        for (int y = start; y < height_; y += step, from += w) {
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                row[x] = palette[from[x]];
        }
    }
}
