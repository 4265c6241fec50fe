#include "platform/gapi/BlitLoops.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/gapi/BlitSpans.h"

namespace blit {

namespace {

using Wide = std::int64_t;  // rectangles may come in with any values; keep the sums exact

}  // namespace

bool Clip(int x, int y, const Rect& sourceRect, const Rect& sourceLimit, int dstW, int dstH,
          Span& span) {
    Wide left = std::max<Wide>(sourceRect.left, sourceLimit.left);
    Wide top = std::max<Wide>(sourceRect.top, sourceLimit.top);
    Wide right = std::min<Wide>(sourceRect.right, sourceLimit.right);
    Wide bottom = std::min<Wide>(sourceRect.bottom, sourceLimit.bottom);
    if (right <= left || bottom <= top) return false;

    Wide dx = Wide{x} + (left - sourceRect.left);
    Wide dy = Wide{y} + (top - sourceRect.top);
    if (dx < 0) {
        left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    right = std::min<Wide>(right, left + (dstW - dx));
    bottom = std::min<Wide>(bottom, top + (dstH - dy));
    if (right <= left || bottom <= top) return false;

    span = {static_cast<int>(dx),  static_cast<int>(dy),           static_cast<int>(left),
            static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
    return true;
}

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
        if (std::less<const std::uint32_t*>()(dst, src)) {
            for (int x = 0; x < w; ++x)
                dst[x] = src[x];
        } else {
            for (int x = w - 1; x >= 0; --x)
                dst[x] = src[x];
        }
    }
#else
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

FROTHEX_PIXEL_LOOP void CopyRowsKeyed(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                      int srcPitch, int w, int h, std::uint32_t key) {
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i s = Load(src + x);
            const __m128i keep = _mm_cmpeq_epi32(s, keys);
            Store(dst + x,
                  _mm_or_si128(_mm_and_si128(keep, Load(dst + x)), _mm_andnot_si128(keep, s)));
        }
        for (; x < w; ++x)
            dst[x] = src[x] == key ? dst[x] : src[x];
    }
}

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
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, red));
            if (opaque == 0xFFFF) {
                Store(dst + x, Load(src + x));
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_setzero_si128())) != 0xFFFF) {
                Store(dst + x, BlendQuad(Load(src + x), Load(dst + x), a32));
            }
        }
        for (; x < w; ++x) {
            const std::uint32_t a = mask[x] & 0xFF;
            if (a) dst[x] = a == 255 ? src[x] : Blend(src[x], dst[x], a);
        }
    }
}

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

FROTHEX_PIXEL_LOOP void MaskPlanRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                     int srcPitch, const std::uint32_t* mask, int maskPitch,
                                     const CAlphaRuns::Plan& plan) {
#if defined(FROTHEX_WIDE_BLITS)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return wide::MaskPlanRows(dst, dstPitch, src, srcPitch, mask, maskPitch, plan);
#endif
    PlanRows(dst, dstPitch, src, srcPitch, mask, maskPitch, plan);
}

FROTHEX_PIXEL_LOOP void FillRows(std::uint32_t* dst, int dstPitch, int w, int h,
                                 std::uint32_t color) {
    // By hand: std::fill_n is the library's code, which the thread checker would watch.
    for (int y = 0; y < h; ++y, dst += dstPitch)
        for (int x = 0; x < w; ++x)
            dst[x] = color;
}

FROTHEX_PIXEL_LOOP void ScaleRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                  int srcPitch, int w, int h, int scale, bool swapRedBlue) {
    const std::size_t rowBytes = static_cast<std::size_t>(w) * scale * sizeof(std::uint32_t);
    for (int y = 0; y < h; ++y, src += srcPitch) {
        std::uint32_t* first = dst;
        std::uint32_t* out = dst;
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = src[x];
            if (swapRedBlue) c = (c & 0xFF00) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
            for (int k = 0; k < scale; ++k)
                *out++ = c;
        }
        dst += dstPitch;
        for (int k = 1; k < scale; ++k, dst += dstPitch)
            std::memcpy(dst, first, rowBytes);
    }
}

}  // namespace blit
