#pragma once
// The clipping and the pixel loops behind CGapiSurface's drawing calls. Internal to the
// drawing layer: the loops trust the span they are given, so every caller clips first.

#include <cstdint>

#include "platform/gapi/AlphaRuns.h"
#include "platform/gapi/GapiTypes.h"

namespace blit {

// One clipped copy: w by h pixels from (sx, sy) of the source to (dx, dy) of the destination.
struct Span {
    int dx, dy, sx, sy, w, h;
};

// Clips sourceRect to the source limit and the copy at (x, y) to a destination of dstW by dstH.
// Returns false when nothing is left to draw.
bool Clip(int x, int y, const Rect& sourceRect, const Rect& sourceLimit, int dstW, int dstH,
          Span& span);

// Clips a rectangle to a surface of w by h; false when it is empty.
bool ClipRect(const Rect& rect, int w, int h, Rect& clipped);

// Exact rounding of x / 255 for x in 0 .. 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// (src * a + dst * (255 - a)) / 255, rounded, for each channel.
inline std::uint32_t Blend(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
    std::uint32_t na = 255 - a;
    std::uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * na + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = Div255(((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * na);
    return rb | (g << 8);
}

void CopyRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w,
              int h);
void CopyRowsKeyed(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w,
                   int h, std::uint32_t key);
void BlendRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w,
               int h, std::uint32_t alpha, bool keyed, std::uint32_t key);
void MaskRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch,
              const std::uint32_t* mask, int maskPitch, int w, int h);
// MaskRows with the mask taken from the plan, which holds its runs and its partial alphas: the
// mask's pixels are not read. The source and the destination must not overlap.
void MaskPlanRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch,
                  const CAlphaRuns::Plan& plan);
void FillRows(std::uint32_t* dst, int dstPitch, int w, int h, std::uint32_t color);
// Nearest-neighbour scale-up by a whole number: every pixel of w by h becomes a square of
// scale by scale (each pixel written scale times, then the row copied); swapRedBlue writes
// the pixels with red and blue exchanged, for a window that keeps blue lowest.
void ScaleRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w,
               int h, int scale, bool swapRedBlue);
void BlendFillRows(std::uint32_t* dst, int dstPitch, int w, int h, std::uint32_t color,
                   std::uint32_t alpha);

}  // namespace blit
