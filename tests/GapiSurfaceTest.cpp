#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/gapi/BlitLoops.h"
#include "platform/gapi/GapiSurface.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// A w by h surface whose every pixel differs: easy to tell which source pixel landed where.
void Paint(CGapiSurface& s, int w, int h, std::uint32_t seed) {
    ASSERT_EQ(s.CreateSurface(1, w, h), S_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rect p{x, y, x + 1, y + 1};
            s.FillRect(&p, RGB(seed + x * 16, y * 16 + 8, seed ^ 0x55), 0, nullptr);
        }
}

std::vector<COLORREF> PixelsOf(const CGapiSurface& s) {
    std::vector<COLORREF> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            out.push_back(s.GetPixel(x, y));
    return out;
}

// What an opaque copy must do, written pixel by pixel.
std::vector<COLORREF> ReferenceCopy(const CGapiSurface& dst, int x, int y, const CGapiSurface& src,
                                    Rect r) {
    std::vector<COLORREF> out = PixelsOf(dst);
    for (int sy = std::max(r.top, 0); sy < std::min(r.bottom, src.GetHeight()); ++sy)
        for (int sx = std::max(r.left, 0); sx < std::min(r.right, src.GetWidth()); ++sx) {
            const long dx = long{x} + sx - r.left, dy = long{y} + sy - r.top;
            if (dx < 0 || dy < 0 || dx >= dst.GetWidth() || dy >= dst.GetHeight()) continue;
            out[static_cast<std::size_t>(dy * dst.GetWidth() + dx)] = src.GetPixel(sx, sy);
        }
    return out;
}

TEST(GapiSurface, CopiesClipToEveryEdgeWhateverTheRectangle) {
    struct Case {
        const char* name;
        int x, y;
        Rect r;
    };
    const Case cases[] = {
        {"inside", 2, 3, {0, 0, 4, 4}},
        {"left edge", -2, 1, {0, 0, 4, 4}},
        {"top edge", 1, -3, {0, 0, 4, 4}},
        {"right edge", 6, 2, {0, 0, 4, 4}},
        {"bottom edge", 2, 7, {0, 0, 4, 4}},
        {"all four edges", -1, -1, {0, 0, 12, 12}},
        {"fully left", -4, 0, {0, 0, 4, 4}},
        {"fully below", 0, 8, {0, 0, 4, 4}},
        {"far outside", -2000000000, 2000000000, {0, 0, 4, 4}},
        {"rect past the source", 1, 1, {2, 2, 9, 9}},
        {"rect before the source", 3, 3, {-2, -3, 2, 2}},
        {"inverted rect", 1, 1, {3, 3, 1, 1}},
        {"empty rect", 1, 1, {2, 2, 2, 4}},
        {"huge rect", 0, 0, {-2147483647, -2147483647, 2147483647, 2147483647}},
    };
    CGapiSurface src;
    Paint(src, 4, 4, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGapiSurface dst;
        Paint(dst, 8, 8, 7);
        const auto expected = ReferenceCopy(dst, c.x, c.y, src, c.r);
        EXPECT_EQ(dst.BltFast(c.x, c.y, &src, &c.r, 0, nullptr), S_OK);
        EXPECT_EQ(PixelsOf(dst), expected);
    }
}

TEST(GapiSurface, ColorKeyLeavesOutKeyedPixels) {
    CGapiSurface src, dst;
    ASSERT_EQ(src.CreateSurface(1, 2, 1), S_OK);
    ASSERT_EQ(dst.CreateSurface(1, 2, 1), S_OK);
    const Rect left{0, 0, 1, 1}, right{1, 0, 2, 1};
    src.FillRect(&left, kKey, 0, nullptr);
    src.FillRect(&right, RGB(1, 2, 3), 0, nullptr);
    dst.FillRect(nullptr, RGB(9, 9, 9), 0, nullptr);
    src.SetColorKey(kKey);

    dst.BltFast(0, 0, &src, nullptr, kBltKeySrc, nullptr);
    EXPECT_EQ(dst.GetPixel(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(dst.GetPixel(1, 0), RGB(1, 2, 3));

    dst.BltFast(0, 0, &src, nullptr, 0, nullptr);  // without the flag the key is just a colour
    EXPECT_EQ(dst.GetPixel(0, 0), kKey);
}

long Expected(int s, int d, int a) {
    return std::lround((s * a + d * (255 - a)) / 255.0);
}

TEST(GapiSurface, OpacityBlendsWithTheRoundedFormula) {
    const COLORREF src = RGB(200, 100, 0), dst = RGB(0, 50, 255);
    for (std::uint32_t a : {0u, 1u, 128u, 254u, 255u}) {
        SCOPED_TRACE(a);
        CGapiSurface s, d;
        s.CreateSurface(1, 1, 1);
        d.CreateSurface(1, 1, 1);
        s.FillRect(nullptr, src, 0, nullptr);
        d.FillRect(nullptr, dst, 0, nullptr);
        GDBLTFASTFX fx;
        fx.opacity = a;
        d.BltFast(0, 0, &s, nullptr, kBltOpacity, &fx);
        const COLORREF got = d.GetPixel(0, 0);
        EXPECT_EQ(GetRValue(got), Expected(200, 0, static_cast<int>(a)));
        EXPECT_EQ(GetGValue(got), Expected(100, 50, static_cast<int>(a)));
        EXPECT_EQ(GetBValue(got), Expected(0, 255, static_cast<int>(a)));

        GDFILLRECTFX fill;
        fill.opacity = a;
        d.FillRect(nullptr, dst, 0, nullptr);
        d.FillRect(nullptr, src, kFillOpacity, &fill);
        EXPECT_EQ(d.GetPixel(0, 0), got);
    }
}

TEST(GapiSurface, BlendIsExactForEveryChannelValueAndAlpha) {
    for (int a = 0; a <= 255; ++a)
        for (int s = 0; s <= 255; s += 3)
            for (int d = 0; d <= 255; d += 5) {
                const std::uint32_t got = blit::Blend(
                    RGB(s, 255 - s, s / 2), RGB(d, d / 3, 255 - d), static_cast<std::uint32_t>(a));
                ASSERT_EQ(GetRValue(got), Expected(s, d, a)) << s << " " << d << " " << a;
                ASSERT_EQ(GetGValue(got), Expected(255 - s, d / 3, a));
                ASSERT_EQ(GetBValue(got), Expected(s / 2, 255 - d, a));
            }
}

// The wide loops: rows of 259 pixels take every channel value through the four-at-a-time path
// and the tail, for every opacity and every mask alpha.
TEST(GapiSurface, WideRowsBlendExactlyAsTheFormula) {
    constexpr int kW = 259;
    CGapiSurface src, sheet;
    ASSERT_EQ(src.CreateSurface(1, kW, 1), S_OK);
    ASSERT_EQ(sheet.CreateSurface(1, kW, 2), S_OK);
    for (int x = 0; x < kW; ++x) {
        const Rect p{x, 0, x + 1, 1}, m{x, 1, x + 1, 2};
        src.FillRect(&p, RGB(x % 256, 255 - x % 256, (x * 7) % 256), 0, nullptr);
        sheet.FillRect(&p, RGB(x % 256, 255 - x % 256, (x * 7) % 256), 0, nullptr);
        sheet.FillRect(&m, RGB(x % 256, 0, 0), 0, nullptr);
    }
    auto background = [](int x) { return RGB((x * 3) % 256, x % 200, 255 - x % 256); };
    auto check = [&](const CGapiSurface& d, int x, int a) {
        const COLORREF got = d.GetPixel(x, 0), bg = background(x);
        ASSERT_EQ(GetRValue(got), Expected(x % 256, static_cast<int>(GetRValue(bg)), a)) << x;
        ASSERT_EQ(GetGValue(got), Expected(255 - x % 256, static_cast<int>(GetGValue(bg)), a)) << x;
        ASSERT_EQ(GetBValue(got), Expected((x * 7) % 256, static_cast<int>(GetBValue(bg)), a)) << x;
    };
    auto fresh = [&](CGapiSurface& d) {
        ASSERT_EQ(d.CreateSurface(1, kW, 1), S_OK);
        for (int x = 0; x < kW; ++x) {
            const Rect p{x, 0, x + 1, 1};
            d.FillRect(&p, background(x), 0, nullptr);
        }
    };
    for (int a = 0; a <= 255; ++a) {
        CGapiSurface d;
        fresh(d);
        GDBLTFASTFX fx;
        fx.opacity = static_cast<std::uint32_t>(a);
        d.BltFast(0, 0, &src, nullptr, kBltOpacity, &fx);
        for (int x = 0; x < kW; ++x)
            check(d, x, a);
    }
    CGapiSurface d;
    fresh(d);
    const Rect cell{0, 0, kW, 1}, mask{0, 1, kW, 2};
    d.AlphaBltFast(0, 0, &sheet, &cell, &sheet, &mask, 0, nullptr);
    for (int x = 0; x < kW; ++x)
        check(d, x, x % 256);
}

TEST(GapiSurface, AlphaMaskedCellOnAColouredBackground) {
    // A 4 by 1 cell with its mask row below: alpha 255, 0, 128, 64.
    CGapiSurface sheet, dst;
    ASSERT_EQ(sheet.CreateSurface(1, 4, 2), S_OK);
    const Rect cell{0, 0, 4, 1};
    sheet.FillRect(&cell, RGB(240, 10, 10), 0, nullptr);
    const std::uint32_t alphas[] = {255, 0, 128, 64};
    for (int x = 0; x < 4; ++x) {
        const Rect m{x, 1, x + 1, 2};
        sheet.FillRect(&m, RGB(alphas[x], alphas[x], alphas[x]), 0, nullptr);
    }
    ASSERT_EQ(dst.CreateSurface(1, 6, 3), S_OK);
    dst.FillRect(nullptr, RGB(0, 80, 160), 0, nullptr);

    const Rect mask{0, 1, 4, 2};
    EXPECT_EQ(dst.AlphaBltFast(1, 1, &sheet, &cell, &sheet, &mask, 0, nullptr), S_OK);
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        const int a = static_cast<int>(alphas[x]);
        const COLORREF got = dst.GetPixel(1 + x, 1);
        EXPECT_EQ(GetRValue(got), Expected(240, 0, a));
        EXPECT_EQ(GetGValue(got), Expected(10, 80, a));
        EXPECT_EQ(GetBValue(got), Expected(10, 160, a));
    }
    EXPECT_EQ(dst.GetPixel(0, 1), RGB(0, 80, 160));
    EXPECT_EQ(dst.GetPixel(1, 0), RGB(0, 80, 160));
    EXPECT_EQ(dst.GetPixel(1, 2), RGB(0, 80, 160));
}

TEST(GapiSurface, AlphaBlitNeverReadsPastItsMask) {
    // The mask rectangle reaches below the sheet: only the rows that have a mask are drawn.
    CGapiSurface sheet, dst;
    ASSERT_EQ(sheet.CreateSurface(1, 2, 3), S_OK);
    sheet.FillRect(nullptr, RGB(255, 255, 255), 0, nullptr);
    ASSERT_EQ(dst.CreateSurface(1, 4, 4), S_OK);
    const Rect cell{0, 0, 2, 2}, mask{0, 2, 2, 4};
    EXPECT_EQ(dst.AlphaBltFast(-1, 3, &sheet, &cell, &sheet, &mask, 0, nullptr), S_OK);
    EXPECT_EQ(dst.GetPixel(0, 3), RGB(255, 255, 255));
    EXPECT_EQ(dst.GetPixel(1, 3), 0u);
    const Rect inverted{2, 2, 0, 0};
    EXPECT_EQ(dst.AlphaBltFast(0, 0, &sheet, &inverted, &sheet, &mask, 0, nullptr), S_OK);
    EXPECT_EQ(dst.GetPixel(0, 0), 0u);
}

TEST(GapiSurface, FillAndFrameClip) {
    CGapiSurface s;
    ASSERT_EQ(s.CreateSurface(1, 5, 4), S_OK);
    const Rect frame{-1, 1, 3, 4};  // the left side lies off the surface
    s.DrawRect(&frame, RGB(255, 0, 0), 0, nullptr);
    const char* expected[] = {
        ".....",
        "RRR..",
        "..R..",
        "RRR..",
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(s.GetPixel(x, y), expected[y][x] == 'R' ? RGB(255, 0, 0) : 0u);
        }
    const Rect outside{7, 7, 9, 9}, inverted{3, 3, 1, 1};
    s.FillRect(&outside, RGB(1, 1, 1), 0, nullptr);
    s.FillRect(&inverted, RGB(1, 1, 1), 0, nullptr);
    EXPECT_EQ(s.GetPixel(4, 3), 0u);
    EXPECT_EQ(s.GetPixel(2, 2), RGB(255, 0, 0));
}

TEST(GapiSurface, OverlappingCopyWithinOneSurface) {
    CGapiSurface s;
    Paint(s, 6, 6, 30);
    CGapiSurface before;
    Paint(before, 6, 6, 30);
    const Rect r{0, 0, 4, 4};
    s.BltFast(1, 1, &s, &r, 0, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.GetPixel(x + 1, y + 1), before.GetPixel(x, y));
}

const unsigned char kThreeByTwoGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00,
    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x02, 0x00, 0x00, 0x08, 0x08, 0x00, 0x01, 0x04, 0x10, 0x30, 0x40, 0x60, 0x40, 0x00, 0x3B};

TEST(GapiSurface, DecodesGifBytesAndRefusesOthers) {
    CGapiSurface s;
    ASSERT_EQ(s.CreateSurface(kThreeByTwoGif, sizeof kThreeByTwoGif), S_OK);
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_EQ(s.GetHeight(), 2);
    const COLORREF expected[] = {RGB(255, 0, 0),   RGB(0, 255, 0), RGB(0, 0, 255),
                                 RGB(255, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.GetPixel(i % 3, i / 3), expected[i]) << i;
    EXPECT_EQ(s.GetPixel(3, 0), 0u);
    EXPECT_EQ(s.GetPixel(-1, 0), 0u);

    const unsigned char garbage[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    CGapiSurface bad;
    EXPECT_LT(bad.CreateSurface(garbage, sizeof garbage), 0);
    EXPECT_LT(bad.CreateSurface(nullptr, 0), 0);
    EXPECT_EQ(bad.GetWidth(), 0);
    CGapiSurface dst;
    dst.CreateSurface(1, 2, 2);
    EXPECT_LT(dst.BltFast(0, 0, &bad, nullptr, 0, nullptr), 0);
}

TEST(GapiSurface, PngRoundTrip) {
    TempDir dir;
    CGapiSurface s;
    Paint(s, 7, 5, 60);
    const std::string path = dir.Path() + "/frame.png";
    ASSERT_EQ(s.SavePng(path.c_str()), S_OK);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    CGapiSurface back;
    ASSERT_EQ(back.CreateSurface(bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(PixelsOf(back), PixelsOf(s));
}

}  // namespace
