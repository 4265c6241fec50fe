/*
 * Tests the GIF decoder in both directions against an outside tool. Pictures embedded in the
 * program are turned into raw RGB by the tool and compared with what CGifPicture decodes, and
 * generated noise is written as a GIF by the tool and has to decode to the pixels it was made
 * from. Both ways go through AsRgb and FirstDifference, so a mismatch is told as a pixel. The last
 * test damages one embedded picture in several places and expects a refusal with a reason, no
 * pixels, and a failing surface.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FileText.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/gapi/GifPicture.h"
#include "platform/resources/ResourceModule.h"

// The program's GIF reader held against ImageMagick, which reads and writes GIFs its own way.

namespace {

const char* const kConvert = "/usr/bin/convert";

// The stream closes when the function returns, so the bytes are on disk before the tool is started
// on the path.
void WriteFile(const std::string& path, const void* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// Our colours (red lowest) as the bytes red, green, blue a pixel.
std::vector<std::uint8_t> AsRgb(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> rgb;
    // The top byte is dropped: 0x00332211 becomes 0x11, 0x22, 0x33.
    for (std::uint32_t p : pixels)
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p >> 16)});
    return rgb;
}

// The first difference of two pictures' bytes, told as a pixel, or empty when they agree.
std::string FirstDifference(const std::vector<std::uint8_t>& ours,
                            const std::vector<std::uint8_t>& theirs, int width) {
    // Has to come first: the loop below indexes both pictures by the size of ours.
    if (ours.size() != theirs.size())
        return std::to_string(ours.size()) + " bytes against " + std::to_string(theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != theirs[i]) {
            // Three bytes make a pixel: byte 7 at width 2 belongs to pixel 2, told as (0, 1).
            const std::size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % width) + ", " +
                   std::to_string(pixel / width) + ")";
        }
    return {};
}

}  // namespace

TEST(GifPicture, ReadsEveryPictureOfTheGameAsImageMagickDoes) {
    TempDir dir;
    int read = 0;
    for (int id = 0; id < 2000; ++id) {
        const auto bytes = CResourceModule::Program().Find("GIF", id);
        if (!bytes) continue;
        ++read;
        const std::string gif = dir.Path() + "/" + std::to_string(id) + ".gif";
        const std::string rgb = dir.Path() + "/" + std::to_string(id) + ".rgb";
        WriteFile(gif, bytes.data, bytes.size);
        // The rgb: form is bare samples without a header, and depth 8 makes each one byte, the
        // layout AsRgb builds. Without this file there is nothing to compare with, hence the
        // assert.
        ASSERT_EQ(RunProgram(kConvert, {gif, "-depth", "8", "rgb:" + rgb}, 60).exitCode, 0);
        CGifPicture picture;
        std::string reason;
        ASSERT_TRUE(picture.Read(bytes.data, bytes.size, reason)) << id << ": " << reason;
        EXPECT_EQ(FirstDifference(AsRgb(picture.Pixels()), ReadFileBytes(rgb), picture.Width()), "")
            << "GIF " << id;
    }
    // Keeps the loop from passing because Find found nothing; the number changes with the set of
    // embedded pictures.
    EXPECT_EQ(read, 24);
}

TEST(GifPicture, ReadsWhatImageMagickWrites) {
    struct Case {
        const char* name;
        int width, height, colours;
        bool interlaced;
    };
    // Noise of many colours overflows the table of codes, so the writer starts it anew.
    const Case kCases[] = {
        {"one pixel", 1, 1, 1, false},
        {"two colours, the narrowest codes", 33, 7, 2, false},
        {"noise of 256 colours", 300, 200, 256, false},
        {"interlaced noise of 200 colours", 97, 61, 200, true},
        {"interlaced, a row or two a pass", 6, 5, 16, true},
        {"one long row", 2000, 1, 64, false},
    };
    TempDir dir;
    // The fixed seed repeats the same pictures on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> palette(static_cast<std::size_t>(c.colours));
        for (std::uint32_t& colour : palette)
            colour = random() & 0xFFFFFF;
        // Runs of one colour now and then, so that the long strings are there too.
        std::vector<std::uint32_t> pixels;
        // About one insertion in three is a run of 1 to 40 pixels, the others are single pixels.
        // The last run may overshoot the picture, which the resize below trims.
        while (pixels.size() < static_cast<std::size_t>(c.width) * c.height)
            pixels.insert(pixels.end(), random() % 3 == 0 ? random() % 40 + 1 : 1,
                          palette[random() % palette.size()]);
        pixels.resize(static_cast<std::size_t>(c.width) * c.height);
        // Serves both as the tool's input and as the expected result. With at most 256 colours a
        // GIF loses nothing, so the two must match exactly.
        const std::vector<std::uint8_t> rgb = AsRgb(pixels);
        const std::string raw = dir.Path() + "/in.rgb", gif = dir.Path() + "/out.gif";
        WriteFile(raw, rgb.data(), rgb.size());
        // Raw samples carry no dimensions, so the tool has to be told them.
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ASSERT_EQ(RunProgram(kConvert,
                             {"-size", size, "-depth", "8", "rgb:" + raw, "-interlace",
                              c.interlaced ? "GIF" : "none", gif},
                             60)
                      .exitCode,
                  0);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(gif);
        CGifPicture picture;
        std::string reason;
        ASSERT_TRUE(picture.Read(bytes.data(), bytes.size(), reason)) << reason;
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(FirstDifference(AsRgb(picture.Pixels()), rgb, c.width), "");
    }
}

TEST(GifPicture, RefusesADamagedFileWithAReason) {
    const auto sheet = CResourceModule::Program().Find("GIF", 1001);
    ASSERT_TRUE(sheet);
    const std::vector<std::uint8_t> whole(sheet.data, sheet.data + sheet.size);
    // Where the picture's data starts: past the header, the colour table and the descriptor.
    const std::size_t codeSize = 13 + 3 * 256 + 10;
    // Proves the offsets the cases rest on: 13 + 768 + 10 puts the code size at byte 791 and the
    // descriptor's 0x2C at 781. A sheet with a smaller colour table or an extension block in front
    // would fail here.
    ASSERT_EQ(whole[codeSize - 10], 0x2C);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Takes its bytes by value, so whole stays intact for the next case and calls can be nested.
    auto changed = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    auto cut = [&](std::size_t size) {
        return std::vector<std::uint8_t>(whole.begin(), whole.begin() + size);
    };
    // Height is the descriptor's bytes 788 and 789, so both are zeroed for the picture no row
    // high. The cut at codeSize + 1 keeps the code size and no data block after it.
    const Case kCases[] = {
        {"no GIF header", changed(whole, 0, 'X')},
        {"only the header", cut(13)},
        {"cut in the colour table", cut(400)},
        {"cut in the descriptor", cut(codeSize - 4)},
        {"cut before the data", cut(codeSize + 1)},
        {"cut halfway through the data", cut(whole.size() / 2)},
        {"no end of the blocks", cut(whole.size() - 2)},
        {"a code size no GIF has", changed(whole, codeSize, 11)},
        {"a picture no row high", changed(changed(whole, codeSize - 3, 0), codeSize - 2, 0)},
        {"something else where a block starts", changed(whole, 13 + 3 * 256, 0x55)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CGifPicture picture;
        std::string reason;
        EXPECT_FALSE(picture.Read(c.bytes.data(), c.bytes.size(), reason));
        EXPECT_FALSE(reason.empty());
        // A refused read must not leave a partly decoded picture behind.
        EXPECT_TRUE(picture.Pixels().empty());
        CGapiSurface surface;
        EXPECT_EQ(surface.CreateSurface(c.bytes.data(), c.bytes.size()), E_FAIL);
    }
}
