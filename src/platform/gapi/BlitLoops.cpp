/*
 * Clips drawing rectangles and then copies, blends, fills or scales 32-bit pixels row by row. Clip
 * and ClipRect settle which pixels may be touched; the loops check no bounds, so they need the
 * clipped numbers. Pitches count pixels, not bytes, since they are added straight to pixel
 * pointers. With SSE2 the loops work on groups of four pixels and finish each row singly; without
 * it, plain loops of the same names and signatures take their place, so MaskPlanRows builds on
 * either pair of CopySpan and BlendSpan. Nothing is kept between calls.
 */
#include "platform/gapi/BlitLoops.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blit {

namespace {

using Wide = std::int64_t;  // rectangles may come in with any values; keep the sums exact

}  // namespace

// The pixel loops touch only surfaces of the thread that draws; a thread-checked build would
// spend most of its time watching every pixel, so they are left out of its checks.
#if defined(__GNUC__) || defined(__clang__)
#define FROTHEX_PIXEL_LOOP __attribute__((no_sanitize("thread")))
#else
#define FROTHEX_PIXEL_LOOP
#endif

// Works in source coordinates first, then moves the source edges by whatever the destination cuts
// off. With x = -3, a source rectangle and limit running from 0 to 8 and dstW = 4, dx is -3, so
// left becomes 3 and dx 0; right is then cut from 8 to 7, leaving 4 pixels. When false is
// returned, span is left as it was.
bool Clip(int x, int y, const Rect& sourceRect, const Rect& sourceLimit, int dstW, int dstH,
          Span& span) {
    Wide left = std::max<Wide>(sourceRect.left, sourceLimit.left);
    Wide top = std::max<Wide>(sourceRect.top, sourceLimit.top);
    Wide right = std::min<Wide>(sourceRect.right, sourceLimit.right);
    Wide bottom = std::min<Wide>(sourceRect.bottom, sourceLimit.bottom);
    if (right <= left || bottom <= top) return false;

    // If the limit moved the left or top edge inward, the destination moves by the same amount, so
    // the pixels that remain land where they would have without the limit.
    Wide dx = Wide{x} + (left - sourceRect.left);
    Wide dy = Wide{y} + (top - sourceRect.top);
    if (dx < 0) {
        // dx is negative here, so subtracting it moves left to the right by the hidden pixels.
        left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    // A start beyond the destination's right edge makes dstW - dx negative, which puts right below
    // left and is caught by the second test.
    right = std::min<Wide>(right, left + (dstW - dx));
    bottom = std::min<Wide>(bottom, top + (dstH - dy));
    if (right <= left || bottom <= top) return false;

    // The casts lose nothing: after the tests the offsets lie inside the destination and the
    // source edges lie between values that were int to begin with.
    span = {static_cast<int>(dx),  static_cast<int>(dy),           static_cast<int>(left),
            static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
    return true;
}

// clipped is written even when the result is false. Each edge depends on the same edge of rect
// alone, so a rectangle may be clipped in place.
bool ClipRect(const Rect& rect, int w, int h, Rect& clipped) {
    clipped.left = std::max(rect.left, 0);
    clipped.top = std::max(rect.top, 0);
    clipped.right = std::min(rect.right, w);
    clipped.bottom = std::min(rect.bottom, h);
    return clipped.right > clipped.left && clipped.bottom > clipped.top;
}

FROTHEX_PIXEL_LOOP void CopyRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                 int srcPitch, int w, int h) {
#if defined(__SANITIZE_THREAD__)
    // The thread checker watches every byte that memmove touches: copy by hand, as memmove
    // would when the rows overlap.
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        // std::less orders pointers into different surfaces too, where a plain < has no specified
        // result.
        if (std::less<const std::uint32_t*>()(dst, src)) {
            for (int x = 0; x < w; ++x)
                dst[x] = src[x];
        } else {
            // With dst one pixel after src, a left-to-right loop would smear the first pixel along
            // the row; going from the right reads each pixel before it is overwritten.
            for (int x = w - 1; x >= 0; --x)
                dst[x] = src[x];
        }
    }
#else
    // A negative w would become a huge count in this cast, so w must arrive clipped.
    const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
    // Whole rows of pictures as wide as the copy lie end to end: one copy, which the C library
    // makes faster than as many row-sized ones.
    if (w == dstPitch && w == srcPitch) {
        std::memmove(dst, src, bytes * static_cast<std::size_t>(h));
        return;
    }
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
        std::memmove(dst, src, bytes);
#endif
}

#if defined(__SSE2__)

// Four pixels at a time. Channels are widened to 16 bits, where s * a + d * (255 - a) and the
// exact rounding of its division by 255 both fit.
namespace {

// a32 holds one alpha from 0 to 255 in each 32-bit lane. Only registers are used; callers do the
// loading and storing.
inline __m128i BlendQuad(__m128i s, __m128i d, __m128i a32) {
    const __m128i zero = _mm_setzero_si128();
    // Copies the alpha into the three low bytes of its pixel: 0x80 becomes 0x00808080. The top
    // byte gets alpha 0 and so keeps the destination's value.
    const __m128i a8 =
        _mm_or_si128(a32, _mm_or_si128(_mm_slli_epi32(a32, 8), _mm_slli_epi32(a32, 16)));
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    // The largest sum, 255 * 255 + 128 = 65153, fits only as unsigned, hence the logical shifts.
    // For s = 200, d = 100, a = 128: 25600 + 12700 + 128 = 38428, plus 38428 >> 8 = 150 gives
    // 38578, and >> 8 gives 150.
    auto half4 = [&](__m128i s16, __m128i d16, __m128i a16) {
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(s16, a16),
                                  _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i lo =
        half4(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a8, zero));
    const __m128i hi =
        half4(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a8, zero));
    // Each value is already within 0 to 255, so the saturation changes nothing, and packing low
    // half before high restores the pixel order.
    return _mm_packus_epi16(lo, hi);
}

// Unaligned access, since a span may start at any pixel of a row.
FROTHEX_PIXEL_LOOP inline __m128i Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
FROTHEX_PIXEL_LOOP inline void Store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// n pixels from a source that does not overlap the destination: sixteen at a time, then
// four, and a short end as the four that end there, some of them written twice.
FROTHEX_PIXEL_LOOP inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
    // The closing store below begins at n - 4, which would lie before the span for fewer than four
    // pixels.
    if (n < 4) {
        for (int x = 0; x < n; ++x)
            dst[x] = src[x];
        return;
    }
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i a = Load(src + x), b = Load(src + x + 4), c = Load(src + x + 8),
                      d = Load(src + x + 12);
        Store(dst + x, a);
        Store(dst + x + 4, b);
        Store(dst + x + 8, c);
        Store(dst + x + 12, d);
    }
    // The strict < leaves the final group to the last store. For n = 18 the sixteen-pixel loop
    // runs once, this one not at all, and the last store writes 14 to 17; 14 and 15 are merely
    // written again with the same values.
    for (; x + 4 < n; x += 4)
        Store(dst + x, Load(src + x));
    Store(dst + n - 4, Load(src + n - 4));
}

// alphas holds one byte per pixel of the span. The short end is done singly, not by an overlapping
// group as in CopySpan, because blending a pixel twice would change it.
FROTHEX_PIXEL_LOOP inline void BlendSpan(std::uint32_t* dst, const std::uint32_t* src,
                                         const std::uint8_t* alphas, int n) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        std::int32_t four;
        // memcpy reads the four bytes at any alignment, and no more than four, so the end of
        // alphas is not overrun.
        std::memcpy(&four, alphas + x, sizeof four);
        // Two widenings with zero turn bytes 10 80 FF 01 into four 32-bit lanes with those values,
        // the form BlendQuad takes.
        const __m128i a32 =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        Store(dst + x, BlendQuad(Load(src + x), Load(dst + x), a32));
    }
    for (; x < n; ++x)
        dst[x] = Blend(src[x], dst[x], alphas[x]);
}

}  // namespace

FROTHEX_PIXEL_LOOP void CopyRowsKeyed(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                      int srcPitch, int w, int h, std::uint32_t key) {
    // The whole 32-bit pixel is compared, so its top byte must match the key as well.
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i s = Load(src + x);
            const __m128i keep = _mm_cmpeq_epi32(s, keys);
            // Lanes equal to the key take the destination's pixel and the others the source's; a
            // skipped pixel is thus rewritten with its own value.
            Store(dst + x,
                  _mm_or_si128(_mm_and_si128(keep, Load(dst + x)), _mm_andnot_si128(keep, s)));
        }
        for (; x < w; ++x)
            dst[x] = src[x] == key ? dst[x] : src[x];
    }
}

// alpha must be 0 to 255, as 255 - alpha is the destination's weight. The key is compared with the
// source pixel before blending, never with the result.
FROTHEX_PIXEL_LOOP void BlendRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                  int srcPitch, int w, int h, std::uint32_t alpha, bool keyed,
                                  std::uint32_t key) {
    const __m128i a32 = _mm_set1_epi32(static_cast<int>(alpha));
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i s = Load(src + x), d = Load(dst + x);
            __m128i out = BlendQuad(s, d, a32);
            // All four are blended first; lanes whose source is the key then get back the d loaded
            // before the blend.
            if (keyed) {
                const __m128i keep = _mm_cmpeq_epi32(s, keys);
                out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
            }
            Store(dst + x, out);
        }
        for (; x < w; ++x)
            if (!keyed || src[x] != key) dst[x] = Blend(src[x], dst[x], alpha);
    }
}

FROTHEX_PIXEL_LOOP void MaskRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                 int srcPitch, const std::uint32_t* mask, int maskPitch, int w,
                                 int h) {
    const __m128i red = _mm_set1_epi32(0xFF);
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch, mask += maskPitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i a32 = _mm_and_si128(Load(mask + x), red);
            // Four mask bits per pixel, so 0xFFFF means all four are opaque. Such groups are
            // copied without reading the destination, and wholly clear ones are left unwritten.
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, red));
            if (opaque == 0xFFFF) {
                Store(dst + x, Load(src + x));
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_setzero_si128())) != 0xFFFF) {
                // Mixed groups need no splitting: in the colour channels alpha 0 yields exactly
                // the destination and 255 exactly the source.
                Store(dst + x, BlendQuad(Load(src + x), Load(dst + x), a32));
            }
        }
        for (; x < w; ++x) {
            const std::uint32_t a = mask[x] & 0xFF;
            if (a) dst[x] = a == 255 ? src[x] : Blend(src[x], dst[x], a);
        }
    }
}

// BlendFillRows blends one constant colour over the rectangle, with alpha from 0 to 255.
FROTHEX_PIXEL_LOOP void BlendFillRows(std::uint32_t* dst, int dstPitch, int w, int h,
                                      std::uint32_t color, std::uint32_t alpha) {
    const __m128i a32 = _mm_set1_epi32(static_cast<int>(alpha));
    const __m128i colors = _mm_set1_epi32(static_cast<int>(color));
    for (int y = 0; y < h; ++y, dst += dstPitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4)
            Store(dst + x, BlendQuad(colors, Load(dst + x), a32));
        for (; x < w; ++x)
            dst[x] = Blend(color, dst[x], alpha);
    }
}

#else  // plain loops where SSE2 is missing

namespace {

FROTHEX_PIXEL_LOOP inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int x = 0; x < n; ++x)
        dst[x] = src[x];
}

// Takes the same arguments as the SSE2 BlendSpan; a change to either signature must be made in
// both.
FROTHEX_PIXEL_LOOP inline void BlendSpan(std::uint32_t* dst, const std::uint32_t* src,
                                         const std::uint8_t* alphas, int n) {
    for (int x = 0; x < n; ++x)
        dst[x] = Blend(src[x], dst[x], alphas[x]);
}

}  // namespace

FROTHEX_PIXEL_LOOP void CopyRowsKeyed(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                      int srcPitch, int w, int h, std::uint32_t key) {
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
        for (int x = 0; x < w; ++x)
            dst[x] = src[x] == key ? dst[x] : src[x];
}

FROTHEX_PIXEL_LOOP void BlendRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                  int srcPitch, int w, int h, std::uint32_t alpha, bool keyed,
                                  std::uint32_t key) {
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
        for (int x = 0; x < w; ++x)
            if (!keyed || src[x] != key) dst[x] = Blend(src[x], dst[x], alpha);
}

FROTHEX_PIXEL_LOOP void MaskRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                 int srcPitch, const std::uint32_t* mask, int maskPitch, int w,
                                 int h) {
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch, mask += maskPitch)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = mask[x] & 0xFF;
            if (a) dst[x] = a == 255 ? src[x] : Blend(src[x], dst[x], a);
        }
}

FROTHEX_PIXEL_LOOP void BlendFillRows(std::uint32_t* dst, int dstPitch, int w, int h,
                                      std::uint32_t color, std::uint32_t alpha) {
    for (int y = 0; y < h; ++y, dst += dstPitch)
        for (int x = 0; x < w; ++x)
            dst[x] = Blend(color, dst[x], alpha);
}

#endif

// dst and src point at the rectangle's first row, and piece offsets count from there. The alphas
// pointer runs on across rows and bands, so the walk must follow the order in which the plan
// stored them.
FROTHEX_PIXEL_LOOP void MaskPlanRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                     int srcPitch, const CAlphaRuns::Plan& plan) {
    const CAlphaRuns::Piece* pieces = plan.pieces.data();
    const std::uint8_t* alphas = plan.alphas.data();
    for (const CAlphaRuns::Band& band : plan.bands) {
        const CAlphaRuns::Piece* first = pieces + band.first;
        // The count is tested first, since a band with no pieces has no first piece to look at.
        if (band.count == 1 && first->opaque) {
            // The commonest band by far, the body of a card: one plain copy a row.
            const int at = first->at, n = first->count;
            for (int r = 0; r < band.rows; ++r, dst += dstPitch, src += srcPitch)
                CopySpan(dst + at, src + at, n);
            // alphas stays put here, because the plan stores none for opaque pixels.
            continue;
        }
        // A band without pieces draws nothing but still steps both pointers past its rows.
        for (int r = 0; r < band.rows; ++r, dst += dstPitch, src += srcPitch)
            for (const CAlphaRuns::Piece* p = first; p != first + band.count; ++p) {
                if (p->opaque) {
                    CopySpan(dst + p->at, src + p->at, p->count);
                } else {
                    BlendSpan(dst + p->at, src + p->at, alphas, p->count);
                    // Each row has alphas of its own even though the band shares its pieces: two
                    // rows with partial pieces of 2 and 3 pixels use up 10.
                    alphas += p->count;
                }
            }
    }
}

FROTHEX_PIXEL_LOOP void FillRows(std::uint32_t* dst, int dstPitch, int w, int h,
                                 std::uint32_t color) {
    // By hand: std::fill_n is the library's code, which the thread checker would watch.
    for (int y = 0; y < h; ++y, dst += dstPitch)
        for (int x = 0; x < w; ++x)
            dst[x] = color;
}

// dst needs room for w * scale by h * scale pixels.
FROTHEX_PIXEL_LOOP void ScaleRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                  int srcPitch, int w, int h, int scale, bool swapRedBlue) {
    // w is widened before multiplying, so the product is formed in size_t. For w = 3 and scale = 2
    // it is 24 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * scale * sizeof(std::uint32_t);
    for (int y = 0; y < h; ++y, src += srcPitch) {
        std::uint32_t* first = dst;
        std::uint32_t* out = dst;
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = src[x];
            // Turns 0x00112233 into 0x00332211. Green stays, and the top byte is cleared, whereas
            // without the swap it is passed on.
            if (swapRedBlue) c = (c & 0xFF00) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
            for (int k = 0; k < scale; ++k)
                *out++ = c;
        }
        dst += dstPitch;
        // Starts at 1 because the row at first is already drawn. memcpy requires that the rows not
        // overlap, so dstPitch must cover at least w * scale pixels.
        for (int k = 1; k < scale; ++k, dst += dstPitch)
            std::memcpy(dst, first, rowBytes);
    }
}

}  // namespace blit
