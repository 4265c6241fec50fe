/*
 * Checks CGapiSurface and the blit loops beneath it by drawing on small surfaces and comparing the
 * pixels with results worked out the slow, obvious way. Paint and PaintMaskSheet make the input,
 * PixelsOf takes a snapshot, and ReferenceCopy, ReferenceMasked and Expected say what the answer
 * must be. A reference reads the destination as it stands, so it has to be computed before the
 * call under test changes that surface. Random-looking input comes from small seeded generators,
 * which lets a failing case be repeated. The remaining tests cover recording, clipping, scaling
 * and picture decoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileText.h"
#include "TempDir.h"
#include "platform/gapi/BlitLoops.h"
#include "platform/gapi/GapiSurface.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// A w by h surface whose every pixel differs: easy to tell which source pixel landed where.
void Paint(CGapiSurface& s, int w, int h, std::uint32_t seed) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test would carry on with
    // whatever surface it has.
    ASSERT_EQ(s.CreateSurface(1, w, h), S_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rect p{x, y, x + 1, y + 1};
            // Red steps by 16 per column and green by 16 per row, while blue depends on the seed
            // alone. With seed 7, pixel (2, 3) becomes RGB(39, 56, 82).
            s.FillRect(&p, RGB(seed + x * 16, y * 16 + 8, seed ^ 0x55), 0, nullptr);
        }
}

std::vector<COLORREF> PixelsOf(const CGapiSurface& s) {
    // Pixels are listed row by row, so (x, y) sits at index y * width + x. The reference functions
    // write into the list by that same rule.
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
    // Limiting the loops to the source first keeps the huge rectangle down to 16 steps, and an
    // inverted or empty rectangle gives none.
    for (int sy = std::max(r.top, 0); sy < std::min(r.bottom, src.GetHeight()); ++sy)
        for (int sx = std::max(r.left, 0); sx < std::min(r.right, src.GetWidth()); ++sx) {
            // The sum is done in long because int would overflow for the huge rectangle: at sx = 1
            // it is 1 + 2147483647. Parts of the rectangle before the source still take up room:
            // with left = -2 and x = 3, source column 0 lands in column 5.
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
        // Each case gets a newly painted destination, so pixels from an earlier copy can't hide a
        // miss.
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
    // Dividing as a double and rounding to nearest is the yardstick for the integer blends. For s
    // = 200, d = 0, a = 128 it takes 25600 / 255 = 100.39 and gives 100.
    return std::lround((s * a + d * (255 - a)) / 255.0);
}

TEST(GapiSurface, OpacityBlendsWithTheRoundedFormula) {
    const COLORREF src = RGB(200, 100, 0), dst = RGB(0, 50, 255);
    // At 0 the destination must come through unchanged and at 255 the source must replace it. The
    // values 1 and 254 sit right beside those ends, where a shortcut taken one step too early
    // would show.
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
        // The blit above has already changed d, so the background is restored before the
        // translucent fill. The fill must then reach the very same colour as the blit did.
        d.FillRect(nullptr, dst, 0, nullptr);
        d.FillRect(nullptr, src, kFillOpacity, &fill);
        EXPECT_EQ(d.GetPixel(0, 0), got);
    }
}

TEST(GapiSurface, BlendIsExactForEveryChannelValueAndAlpha) {
    // The steps 3 and 5 both divide 255, so each loop still hits 0 and 255 exactly. Green and blue
    // use values derived from s and d, which gives the three channels different inputs in one call
    // and exposes a carry from one into another.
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
    // 259 is 64 groups of four plus 3 left over, so both the grouped path and the tail run. The
    // first 256 columns hold each red value once, and columns 256 to 258 repeat 0 to 2.
    constexpr int kW = 259;
    CGapiSurface src, sheet;
    ASSERT_EQ(src.CreateSurface(1, kW, 1), S_OK);
    ASSERT_EQ(sheet.CreateSurface(1, kW, 2), S_OK);
    for (int x = 0; x < kW; ++x) {
        const Rect p{x, 0, x + 1, 1}, m{x, 1, x + 1, 2};
        src.FillRect(&p, RGB(x % 256, 255 - x % 256, (x * 7) % 256), 0, nullptr);
        sheet.FillRect(&p, RGB(x % 256, 255 - x % 256, (x * 7) % 256), 0, nullptr);
        // The mask row holds its alpha in red only, with green and blue at zero. Column x
        // therefore has alpha x % 256, which the masked check at the end of the test relies on.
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
        // Blending reads the destination, so each opacity must start from the untouched background
        // rather than from the result of the one before.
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
    // The colours and the mask come from two rows of the same surface. One call thus covers the
    // full range of alphas, with neighbouring pixels having different ones.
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
        // The four alphas cover replacing, leaving alone and two mixes. For red at alpha 128 the
        // wanted value is 240 * 128 / 255 = 120.47, so 120.
        const int a = static_cast<int>(alphas[x]);
        const COLORREF got = dst.GetPixel(1 + x, 1);
        EXPECT_EQ(GetRValue(got), Expected(240, 0, a));
        EXPECT_EQ(GetGValue(got), Expected(10, 80, a));
        EXPECT_EQ(GetBValue(got), Expected(10, 160, a));
    }
    // The cell lands on columns 1 to 4 of row 1. These pixels lie just left of, above and below
    // its first pixel and must keep the background.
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
    // The sheet has three rows, so of mask rows 2 and 3 only row 2 exists. With the copy placed at
    // x = -1, cell column 1 falls on pixel (0, 3) and is opaque there, while (1, 3) lies beyond
    // the two-column cell.
    const Rect cell{0, 0, 2, 2}, mask{0, 2, 2, 4};
    EXPECT_EQ(dst.AlphaBltFast(-1, 3, &sheet, &cell, &sheet, &mask, 0, nullptr), S_OK);
    EXPECT_EQ(dst.GetPixel(0, 3), RGB(255, 255, 255));
    EXPECT_EQ(dst.GetPixel(1, 3), 0u);
    // An inverted source rectangle counts as nothing to draw, not as an error.
    const Rect inverted{2, 2, 0, 0};
    EXPECT_EQ(dst.AlphaBltFast(0, 0, &sheet, &inverted, &sheet, &mask, 0, nullptr), S_OK);
    EXPECT_EQ(dst.GetPixel(0, 0), 0u);
}

void SetPixel(CGapiSurface& s, int x, int y, COLORREF c) {
    const Rect p{x, y, x + 1, y + 1};
    s.FillRect(&p, c, 0, nullptr);
}

// What a masked copy must do, written pixel by pixel: the source cut to the mask's size, each
// pixel blended by the red channel of its mask pixel.
std::vector<COLORREF> ReferenceMasked(const CGapiSurface& dst, int x, int y,
                                      const CGapiSurface& src, Rect r, const CGapiSurface& mask,
                                      Rect m) {
    std::vector<COLORREF> out = PixelsOf(dst);
    // The smaller of the two sizes wins: a face 9 wide with a mask 7 wide draws 7 columns. A mask
    // larger than the face adds nothing, and a mask of negative width leaves the loop without a
    // step.
    const int right = std::min(r.right, r.left + (m.right - m.left));
    const int bottom = std::min(r.bottom, r.top + (m.bottom - m.top));
    for (int sy = r.top; sy < bottom; ++sy)
        for (int sx = r.left; sx < right; ++sx) {
            // Source, mask and destination move in step from their own corners. With r.left = 4
            // and m.left = 6, source column 5 is read together with mask column 7.
            const int mx = sx + m.left - r.left, my = sy + m.top - r.top;
            const int dx = x + sx - r.left, dy = y + sy - r.top;
            // A pixel counts only if it exists in all three surfaces. The test is made on every
            // pixel instead of trimming rectangles beforehand, so this reference shares no
            // clipping arithmetic with the code it judges.
            if (sx < 0 || sy < 0 || sx >= src.GetWidth() || sy >= src.GetHeight() || mx < 0 ||
                my < 0 || mx >= mask.GetWidth() || my >= mask.GetHeight() || dx < 0 || dy < 0 ||
                dx >= dst.GetWidth() || dy >= dst.GetHeight())
                continue;
            const int a = static_cast<int>(GetRValue(mask.GetPixel(mx, my)));
            // The reference d points into the output list, which began as a copy of dst. It
            // therefore supplies the background for the mix and then takes the result.
            COLORREF& d = out[static_cast<std::size_t>(dy * dst.GetWidth() + dx)];
            const COLORREF s = src.GetPixel(sx, sy);
            auto mix = [a](std::uint32_t sc, std::uint32_t dc) {
                return static_cast<std::uint32_t>(
                    Expected(static_cast<int>(sc), static_cast<int>(dc), a));
            };
            d = RGB(mix(GetRValue(s), GetRValue(d)), mix(GetGValue(s), GetGValue(d)),
                    mix(GetBValue(s), GetBValue(d)));
        }
    return out;
}

// A sheet of faces (rows 0 to 19) over their masks (rows 20 to 39) with every kind of mask row:
// runs of clear, opaque and partly clear pixels of many lengths, rows repeated in bands, and
// rows that differ from the one above only near the right edge.
void PaintMaskSheet(CGapiSurface& sheet, unsigned seed) {
    constexpr int kW = 61, kH = 40;
    ASSERT_EQ(sheet.CreateSurface(1, kW, kH), S_OK);
    std::uint32_t r = seed;
    auto next = [&r](std::uint32_t n) {
        // The multiplication wraps in unsigned arithmetic, which is well defined. The low bits of
        // such a generator repeat after very few steps, so the shift drops them before the
        // remainder is taken; the result lies in 0 to n - 1.
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kW; ++x)
            SetPixel(sheet, x, y, RGB(next(256), next(256), next(256)));
    std::vector<std::uint32_t> row(kW);
    // The loop header has no step because the band loop below advances y. The row vector lives
    // across bands so that a new band can be derived from the last one.
    for (int y = 20; y < kH;) {
        // The first band has no row above it, hence the test on y. Swapping keeps the edges of the
        // runs but changes their kinds: 0, 255, 40 becomes 0, some value from 1 to 254, 255. That
        // catches code that takes two rows for alike because their runs end at the same columns.
        if (y > 20 && next(4) == 0) {
            // The runs of the row above with opaque and partly clear swapped.
            for (std::uint32_t& a : row)
                a = a == 0 ? 0 : a == 255 ? 1 + next(254) : 255;
        } else {
            for (int x = 0; x < kW;) {
                // Runs are 1 to 12 pixels long and are cut at the right edge. A partly clear run
                // draws a new alpha from 1 to 254 for each pixel, so it never holds 0 or 255 and
                // isn't one flat value.
                const int length = 1 + static_cast<int>(next(12));
                const std::uint32_t kind = next(3);
                for (int k = 0; k < length && x < kW; ++k, ++x)
                    row[static_cast<std::size_t>(x)] = kind == 0   ? 0
                                                       : kind == 1 ? 255
                                                                   : 1 + next(254);
            }
        }
        for (int band = 1 + static_cast<int>(next(6)); band > 0 && y < kH; --band, ++y) {
            // About one row in four gets a new alpha in one of columns 58 to 60. The change stays
            // in row, so the later rows of the band carry it too.
            if (next(4) == 0) row[kW - 1 - next(3)] = next(256);
            for (int x = 0; x < kW; ++x)
                // Green and blue carry noise that the mask must ignore.
                SetPixel(sheet, x, y, RGB(row[static_cast<std::size_t>(x)], next(256), next(256)));
        }
    }
}

// Hundreds of copies from a sheet at places all over the destination, clipped at every edge,
// some rectangles reaching past the sheet, many of one size side by side; each is done twice, the
// second time as a copy already seen, and once more from a copy of the sheet whose pixels were
// written by hand.
TEST(GapiSurface, MaskedCopiesMatchTheFormulaOnEveryKindOfMask) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        CGapiSurface sheet, handWritten, dst, plainDst;
        PaintMaskSheet(sheet, seed);
        ASSERT_EQ(handWritten.CreateSurface(1, sheet.GetWidth(), sheet.GetHeight()), S_OK);
        const CGapiSurface& painted = sheet;  // read only, so that it stays a picture
        // Copying width times height values in one run relies on the rows lying end to end without
        // padding. Writing through the pointer from the non-const Pixels() is what makes this
        // sheet the hand-written one.
        std::copy(painted.Pixels(), painted.Pixels() + sheet.GetWidth() * sheet.GetHeight(),
                  handWritten.Pixels());
        Paint(dst, 50, 30, seed);
        Paint(plainDst, 50, 30, seed);
        std::uint32_t r = seed * 77u + 1u;
        auto next = [&r](int lo, int hi) {
            r = r * 1103515245u + 12345u;
            // Both ends are included: next(-3, 3) can give seven different values. The sheet's own
            // generator differs in that it leaves its upper bound out.
            return lo + static_cast<int>((r >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
        };
        struct Copy {
            int x, y;
            Rect face, mask;
        };
        // Left runs 0, 3, ... 54, giving nineteen cells of 9 by 14 with each mask 20 rows below
        // its face. Neighbours share six columns, and the last cell ends at column 63 of a sheet
        // 61 wide.
        std::vector<Copy> copies;
        // Cells of one size across a row of the sheet, as the cards of a sheet are.
        for (int left = 0; left < 55; left += 3)
            copies.push_back(
                {next(-5, 45), next(-5, 25), {left, 2, left + 9, 16}, {left, 22, left + 9, 36}});
        for (int i = 0; i < 300; ++i) {
            const int left = next(-4, 58), top = next(-3, 18);
            const Rect face{left, top, left + next(1, 40), top + next(1, 22)};
            const int shift = next(-3, 3);
            // The mask may be shifted sideways by up to three columns and be up to two larger or
            // smaller than the face in each direction. A face 1 wide can thus get a mask of width
            // -1, for which nothing may be drawn.
            const Rect mask{face.left + shift, face.top + 20, face.right + shift + next(-2, 2),
                            face.bottom + 20 + next(-2, 2)};
            copies.push_back({next(-20, 48), next(-15, 28), face, mask});
        }
        for (int round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < copies.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "copy " << i << " round " << round);
                const Copy& c = copies[i];
                // The destinations aren't reset between copies, so each blend starts from what the
                // earlier ones left. Both began with the same painting and must match the same
                // list each time, which keeps them equal all along.
                const std::vector<COLORREF> want =
                    ReferenceMasked(dst, c.x, c.y, sheet, c.face, sheet, c.mask);
                ASSERT_EQ(dst.AlphaBltFast(c.x, c.y, &sheet, &c.face, &sheet, &c.mask, 0, nullptr),
                          S_OK);
                ASSERT_EQ(PixelsOf(dst), want);
                plainDst.AlphaBltFast(c.x, c.y, &handWritten, &c.face, &handWritten, &c.mask, 0,
                                      nullptr);
                ASSERT_EQ(PixelsOf(plainDst), want);
            }
    }
}

// A mask that changes after it has been used is read as it is now, however it was changed.
TEST(GapiSurface, AMaskChangedAfterUseIsReadAsItIsNow) {
    struct Change {
        const char* name;
        // Lambdas that capture nothing convert to a plain function pointer, so each change can
        // work only on the sheet it is given.
        void (*apply)(CGapiSurface& sheet);
    };
    // Each change works on row 1 of an 8 by 2 sheet, the row used as the mask. In the hand-written
    // case index 8 + 6 is column 6 of that row.
    const Change changes[] = {
        {"filled", [](CGapiSurface& s) { SetPixel(s, 3, 1, RGB(0, 9, 9)); }},
        {"copied onto",
         [](CGapiSurface& s) {
             CGapiSurface half;
             half.CreateSurface(1, 2, 1);
             half.FillRect(nullptr, RGB(128, 128, 128), 0, nullptr);
             // The two grey pixels replace mask columns 5 and 6, turning them from opaque to alpha
             // 128.
             s.BltFast(5, 1, &half, nullptr, 0, nullptr);
         }},
        {"masked onto",
         [](CGapiSurface& s) {
             CGapiSurface clear;
             clear.CreateSurface(1, 8, 2);
             clear.FillRect(nullptr, RGB(255, 255, 255), 0, nullptr);
             const Rect face{0, 0, 8, 1}, mask{0, 1, 8, 2};
             s.AlphaBltFast(0, 1, &clear, &face, &clear, &mask, 0, nullptr);
             // The masked copy puts white on a row that is already white, so by itself it alters
             // no value. This black pixel makes the difference that the second pass can see.
             SetPixel(s, 0, 1, RGB(0, 0, 0));
         }},
        {"text drawn",
         [](CGapiSurface& s) { s.DrawTextW(1, 1, u"I", RGB(0, 0, 0), kTextDraw, nullptr); }},
        {"written by hand", [](CGapiSurface& s) { s.Pixels()[8 + 6] = RGB(77, 0, 0); }},
        {"created anew",
         [](CGapiSurface& s) {
             s.CreateSurface(1, 8, 2);
             const Rect face{0, 0, 8, 1};
             // The new surface needs its faces again. Its mask row stays at zero except for column
             // 2, so only that column may be drawn.
             s.FillRect(&face, RGB(10, 20, 30), 0, nullptr);
             SetPixel(s, 2, 1, RGB(255, 0, 0));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Faces in row 0, an opaque mask in row 1.
        CGapiSurface sheet;
        ASSERT_EQ(sheet.CreateSurface(1, 8, 2), S_OK);
        for (int x = 0; x < 8; ++x)
            SetPixel(sheet, x, 0, RGB(x * 30, 200, 100));
        const Rect maskRow{0, 1, 8, 2};
        sheet.FillRect(&maskRow, RGB(255, 255, 255), 0, nullptr);
        const Rect face{0, 0, 8, 1};
        // The first pass uses the mask once before it changes, so anything remembered about it
        // exists by then. The second pass repeats the same call with the same rectangles, and a
        // stale memory of the mask would give the old picture.
        for (int pass = 0; pass < 2; ++pass) {
            CGapiSurface dst;
            Paint(dst, 8, 1, 40);
            const std::vector<COLORREF> want =
                ReferenceMasked(dst, 0, 0, sheet, face, sheet, maskRow);
            dst.AlphaBltFast(0, 0, &sheet, &face, &sheet, &maskRow, 0, nullptr);
            ASSERT_EQ(PixelsOf(dst), want) << "pass " << pass;
            if (pass == 0) change.apply(sheet);
        }
    }
}

TEST(GapiSurface, FillAndFrameClip) {
    CGapiSurface s;
    ASSERT_EQ(s.CreateSurface(1, 5, 4), S_OK);
    // Right and bottom are exclusive, so the frame's right side is column 2 and its lower side row
    // 3. The left side at column -1 is dropped and must not be pulled in to column 0.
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
    // If the inverted rectangle were turned round it would cover (1, 1) to (2, 2), so the red
    // pixel at (2, 2) would be overwritten. If the outside one were clamped, it could reach the
    // corner pixel (4, 3).
    const Rect outside{7, 7, 9, 9}, inverted{3, 3, 1, 1};
    s.FillRect(&outside, RGB(1, 1, 1), 0, nullptr);
    s.FillRect(&inverted, RGB(1, 1, 1), 0, nullptr);
    EXPECT_EQ(s.GetPixel(4, 3), 0u);
    EXPECT_EQ(s.GetPixel(2, 2), RGB(255, 0, 0));
}

// A recording writes nothing and tells what each call would write; a clip keeps every kind of
// drawing inside it, and what is drawn inside equals the same drawing unclipped.
TEST(GapiSurface, RecordingWritesNothingAndAClipKeepsDrawingInside) {
    CGapiSurface picture;
    picture.CreateSurface(1, 16, 16);
    picture.FillRect(nullptr, RGB(0, 200, 0), 0, nullptr);
    const Rect corner{0, 0, 4, 4};
    picture.FillRect(&corner, RGB(9, 9, 9), 0, nullptr);
    picture.SetColorKey(RGB(9, 9, 9));
    GDBLTFASTFX half;
    half.opacity = 128;
    const Rect fill{2, 2, 30, 6};
    // Four kinds of drawing go through one lambda so that the recorded, the plain and the clipped
    // run make identical calls.
    auto drawAll = [&](CGapiSurface& s) {
        s.BltFast(3, 5, &picture, nullptr, kBltKeySrc, nullptr);
        s.BltFast(10, 1, &picture, nullptr, kBltOpacity, &half);
        s.FillRect(&fill, RGB(50, 60, 70), 0, nullptr);
        s.DrawTextW(1, 12, u"Ab", RGB(255, 255, 255), kTextDraw, nullptr);
    };
    CGapiSurface whole, clipped;
    for (CGapiSurface* s : {&whole, &clipped}) {
        s->CreateSurface(1, 32, 24);
        s->FillRect(nullptr, RGB(1, 1, 1), 0, nullptr);
    }
    std::vector<DrawOp> ops;
    // The version must stand still while recording, since no pixel changes, and must have moved
    // after the real drawing further down.
    const std::uint64_t before = whole.Version();
    whole.StartRecording(&ops);
    drawAll(whole);
    whole.StopRecording();
    EXPECT_EQ(whole.Version(), before);
    EXPECT_EQ(whole.GetPixel(5, 7), RGB(1, 1, 1));
    ASSERT_EQ(ops.size(), 4u);
    // The touched rectangles follow from place and size, with exclusive far sides: the 16-pixel
    // picture at (3, 5) ends at row 21, and at (10, 1) it ends at column 26.
    EXPECT_EQ(ops[0].touched.left, 3);
    EXPECT_EQ(ops[0].touched.bottom, 21);
    EXPECT_EQ(ops[1].touched.right, 26);
    EXPECT_EQ(ops[2].touched.right, 30);

    drawAll(whole);
    EXPECT_NE(whole.Version(), before);
    // The window cuts through each of the four drawings, so none passes merely by lying wholly
    // inside or outside.
    const Rect window{4, 3, 13, 15};
    clipped.SetClip(&window);
    drawAll(clipped);
    // Passing null lifts the clip again. Outside the window the starting colour must have
    // survived, and inside it the pixels must equal the unclipped run, blended ones included.
    clipped.SetClip(nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 4 && x < 13 && y >= 3 && y < 15;
            ASSERT_EQ(clipped.GetPixel(x, y), inside ? whole.GetPixel(x, y) : RGB(1, 1, 1))
                << x << "," << y;
        }
}

// The scale-up for the window: every pixel a square, as a plain nearest-neighbour reading
// of the picture gives it, in either order of the colours.
TEST(GapiSurface, ScaledRowsEqualANearestNeighbourReading) {
    constexpr int kW = 7, kH = 5;
    std::vector<std::uint32_t> picture(kW * kH);
    for (int i = 0; i < kW * kH; ++i)
        picture[i] = RGB(i * 7, 255 - i, i * 3);
    for (int scale : {1, 2, 3, 5}) {
        for (bool swap : {false, true}) {
            SCOPED_TRACE(std::to_string(scale) + (swap ? " swapped" : ""));
            // The pitch counts pixels, not bytes: at scale 2 a row has 14 picture pixels and 3
            // more. Those extra ones keep the filler value, which shows any write beyond the
            // scaled row.
            const int pitch = kW * scale + 3;  // rows of the window may be wider
            std::vector<std::uint32_t> out(pitch * kH * scale, 0xDEADBEEF);
            blit::ScaleRows(out.data(), pitch, picture.data(), kW, kW, kH, scale, swap);
            for (int y = 0; y < kH * scale; ++y)
                for (int x = 0; x < pitch; ++x) {
                    if (x >= kW * scale) {
                        ASSERT_EQ(out[y * pitch + x], 0xDEADBEEF) << "beyond the row";
                        continue;
                    }
                    // Integer division finds the source pixel: at scale 2, output columns 4 and 5
                    // both read picture column 2.
                    const std::uint32_t c = picture[(y / scale) * kW + x / scale];
                    const std::uint32_t want =
                        swap ? RGB(GetBValue(c), GetGValue(c), GetRValue(c)) : c;
                    ASSERT_EQ(out[y * pitch + x], want) << x << "," << y;
                }
        }
    }
}

TEST(GapiSurface, OverlappingCopyWithinOneSurface) {
    CGapiSurface s;
    Paint(s, 6, 6, 30);
    CGapiSurface before;
    // Painting with the same arguments gives the same pixels, so this second surface keeps the
    // picture as it was before the copy onto itself.
    Paint(before, 6, 6, 30);
    const Rect r{0, 0, 4, 4};
    // Source and destination share a 3 by 3 area. A plain copy from the top left would overwrite
    // (1, 1) before reading it, so the order of the copy matters here.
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
    // Reading outside the surface gives 0 instead of failing, which other tests here use to look
    // at pixels near the edges.
    EXPECT_EQ(s.GetPixel(3, 0), 0u);
    EXPECT_EQ(s.GetPixel(-1, 0), 0u);

    // The signature is that of a GIF, but only two bytes follow, too few for the header. Refusal
    // therefore can't rest on the first six bytes alone.
    const unsigned char garbage[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    CGapiSurface bad;
    EXPECT_LT(bad.CreateSurface(garbage, sizeof garbage), 0);
    EXPECT_LT(bad.CreateSurface(nullptr, 0), 0);
    EXPECT_EQ(bad.GetWidth(), 0);
    CGapiSurface dst;
    dst.CreateSurface(1, 2, 2);
    // A source without a picture is an error, unlike a copy that is clipped away entirely, which
    // returns S_OK.
    EXPECT_LT(dst.BltFast(0, 0, &bad, nullptr, 0, nullptr), 0);
}

TEST(GapiSurface, PngRoundTrip) {
    TempDir dir;
    CGapiSurface s;
    Paint(s, 7, 5, 60);
    const std::string path = dir.Path() + "/frame.png";
    ASSERT_EQ(s.SavePng(path.c_str()), S_OK);
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    CGapiSurface back;
    // The saved file goes back in through the same bytes-and-size call that decodes the GIF. PNG
    // loses nothing, so the pixels must match exactly; unequal sides of 7 and 5 would show rows
    // and columns mixed up.
    ASSERT_EQ(back.CreateSurface(bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(PixelsOf(back), PixelsOf(s));
}

}  // namespace
