// The drawing layer's hot paths, each against a plain copy of one frame's memory.
// Run by hand: build/bench/frothex_bench. The yardstick is the faster of BM_MemcpyFrame and
// BM_RowCopyFrame of the same run: one large memcpy may take a slower path in the C library
// than many row-sized ones. Targets, as ratios to it: opaque full screen at most 1.5,
// colour-keyed full screen at most 3, 54 masked cards at most 4. BM_CardBodiesCopy and
// BM_CardRectsFromOneFace show how close to the yardstick a copy of those cards, one row at a
// time, can come at all.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gapi/GapiSurface.h"

namespace {

constexpr int kW = 320, kH = 240;
constexpr int kCardW = 37, kCardH = 54;

// Painted pixel by pixel through the drawing calls, so that the surfaces are like pictures
// loaded from the program's resources (pixels written by hand through Pixels() would make a
// surface serve as a mask the slower way).
void SetPixel(CGapiSurface& s, int x, int y, COLORREF color) {
    const Rect pixel{x, y, x + 1, y + 1};
    s.FillRect(&pixel, color, 0, nullptr);
}

void PaintPattern(CGapiSurface& s, int w, int h, bool withKeyHoles) {
    s.CreateSurface(1, w, h);
    for (int i = 0; i < w * h; ++i) {
        const bool hole = withKeyHoles && (i / 7) % 3 == 0;
        SetPixel(s, i % w, i / w,
                 hole ? RGB(255, 0, 255) : RGB(i & 0xFF, (i >> 4) & 0xFF, (i >> 8) & 0xFF));
    }
}

// A card sheet like the game's: 13 columns, six card rows each with its mask row below;
// the masks round every corner off with a soft edge.
void PaintCardSheet(CGapiSurface& sheet) {
    const int w = 13 * kCardW, h = 12 * kCardH;
    PaintPattern(sheet, w, h, false);
    for (int y = 0; y < h; ++y) {
        if ((y / kCardH) % 2 == 0) continue;
        const int cy = y % kCardH;
        for (int x = 0; x < w; ++x) {
            const int cx = x % kCardW;
            const int dx = cx < 3 ? 3 - cx : cx > kCardW - 4 ? cx - (kCardW - 4) : 0;
            const int dy = cy < 3 ? 3 - cy : cy > kCardH - 4 ? cy - (kCardH - 4) : 0;
            const int d = dx * dx + dy * dy;
            const std::uint32_t a = d >= 9 ? 0 : d >= 5 ? 128 : 255;
            SetPixel(sheet, x, y, RGB(a, a, a));
        }
    }
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<std::uint32_t> src(kW * kH, 0x123456), dst(kW * kH);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame);

void BM_RowCopyFrame(benchmark::State& state) {
    std::vector<std::uint32_t> src(kW * kH, 0x123456), dst(kW * kH);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            std::memcpy(&dst[y * kW], &src[y * kW], kW * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RowCopyFrame);

void BM_OpaqueFullScreen(benchmark::State& state) {
    CGapiSurface back, picture;
    back.CreateSurface(1, kW, kH);
    PaintPattern(picture, kW, kH, false);
    for (auto _ : state) {
        back.BltFast(0, 0, &picture, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(back.Pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpaqueFullScreen);

void BM_ColorKeyFullScreen(benchmark::State& state) {
    CGapiSurface back, picture;
    back.CreateSurface(1, kW, kH);
    PaintPattern(picture, kW, kH, true);
    picture.SetColorKey(RGB(255, 0, 255));
    for (auto _ : state) {
        back.BltFast(0, 0, &picture, nullptr, kBltKeySrc, nullptr);
        benchmark::DoNotOptimize(back.Pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColorKeyFullScreen);

void BM_MaskedCards(benchmark::State& state) {
    CGapiSurface back, sheet;
    back.CreateSurface(1, kW, kH);
    PaintCardSheet(sheet);
    for (auto _ : state) {
        for (int card = 0; card < 54; ++card) {
            const int row = card < 52 ? card / 13 : 4, column = card < 52 ? card % 13 : 0;
            const Rect cell{column * kCardW, 2 * row * kCardH, (column + 1) * kCardW,
                            (2 * row + 1) * kCardH};
            const Rect mask{cell.left, cell.top + kCardH, cell.right, cell.bottom + kCardH};
            back.AlphaBltFast((card % 9) * 32, (card / 9) * 36, &sheet, &cell, &sheet, &mask, 0,
                              nullptr);
        }
        benchmark::DoNotOptimize(back.Pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MaskedCards);

// The floor under BM_MaskedCards: only the bodies of its 54 cards (the rows and columns that
// their masks leave wholly opaque), one plain memcpy a row, from a sheet of the same layout.
// Rows this short cannot take the C library's path for one large copy that the yardstick may
// take; a masked copy of the cards writes these rows and their corners as well, so it is not
// to be expected under this figure.
void BM_CardBodiesCopy(benchmark::State& state) {
    const int sheetW = 13 * kCardW, sheetH = 12 * kCardH;
    std::vector<std::uint32_t> sheet(static_cast<std::size_t>(sheetW) * sheetH, 0x123456),
        back(kW * kH);
    for (auto _ : state) {
        for (int card = 0; card < 54; ++card) {
            const int row = card < 52 ? card / 13 : 4, column = card < 52 ? card % 13 : 0;
            const std::uint32_t* src = &sheet[2 * row * kCardH * sheetW + column * kCardW + 1];
            std::uint32_t* dst = &back[(card / 9) * 36 * kW + (card % 9) * 32 + 1];
            for (int y = 3; y < kCardH - 3; ++y)
                std::memcpy(dst + y * kW, src + y * sheetW, (kCardW - 2) * sizeof(std::uint32_t));
        }
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CardBodiesCopy);

// The floor under any row-by-row drawing of the 54 cards: their whole rectangles written from
// one face that stays in the nearest cache, a copy of fixed size a row that the compiler puts
// inline. What is left is the writing of the back buffer's rows alone.
void BM_CardRectsFromOneFace(benchmark::State& state) {
    std::vector<std::uint32_t> face(kCardW * kCardH, 0x123456), back(kW * kH);
    for (auto _ : state) {
        for (int card = 0; card < 54; ++card) {
            std::uint32_t* dst = &back[(card / 9) * 36 * kW + (card % 9) * 32];
            for (int y = 0; y < kCardH; ++y)
                std::memcpy(dst + y * kW, &face[y * kCardW], kCardW * sizeof(std::uint32_t));
        }
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CardRectsFromOneFace);

}  // namespace

BENCHMARK_MAIN();
