#pragma once
// The innermost pixel loops of the drawing layer: one span of a row copied or blended through
// a mask, and the planned masked copy built from them. Internal to BlitLoops.cpp and
// BlitLoopsWide.cpp, which compile them for different processors; everything here has internal
// linkage, so that each file keeps its own copy. The loops trust the span they are given.

#include <cstdint>

#include "platform/gapi/AlphaRuns.h"
#include "platform/gapi/BlitLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// The pixel loops touch only surfaces of the thread that draws; a thread-checked build would
// spend most of its time watching every pixel, so they are left out of its checks.
#if defined(__GNUC__) || defined(__clang__)
#define FROTHEX_PIXEL_LOOP __attribute__((no_sanitize("thread")))
#else
#define FROTHEX_PIXEL_LOOP
#endif

namespace blit {
namespace {

#if defined(__SSE2__)

// Four pixels at a time. Channels are widened to 16 bits, where s * a + d * (255 - a) and the
// exact rounding of its division by 255 both fit.
inline __m128i BlendQuad(__m128i s, __m128i d, __m128i a32) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a8 =
        _mm_or_si128(a32, _mm_or_si128(_mm_slli_epi32(a32, 8), _mm_slli_epi32(a32, 16)));
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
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
    return _mm_packus_epi16(lo, hi);
}

FROTHEX_PIXEL_LOOP inline __m128i Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
FROTHEX_PIXEL_LOOP inline void Store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

#endif

#if defined(__AVX2__)

FROTHEX_PIXEL_LOOP inline __m256i Load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
FROTHEX_PIXEL_LOOP inline void Store8(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// n pixels from a source that does not overlap the destination, eight at a time: the first
// eight, then from where the destination's 32-byte lines start, so that no store splits
// between two cache lines but the last, the eight that end the span. Pixels where these
// overlap are written twice.
FROTHEX_PIXEL_LOOP inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
    if (n < 8) {
        if (n < 4) {
            for (int x = 0; x < n; ++x)
                dst[x] = src[x];
            return;
        }
        const __m128i head = Load(src), tail = Load(src + n - 4);
        Store(dst, head);
        Store(dst + n - 4, tail);
        return;
    }
    const __m256i head = Load8(src), tail = Load8(src + n - 8);
    int x = 8 - static_cast<int>((reinterpret_cast<std::uintptr_t>(dst) / 4) & 7);
    Store8(dst, head);
    for (; x + 8 < n; x += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + x), Load8(src + x));
    Store8(dst + n - 8, tail);
}

#elif defined(__SSE2__)

// n pixels from a source that does not overlap the destination: sixteen at a time, then
// four, and a short end as the four that end there, some of them written twice.
FROTHEX_PIXEL_LOOP inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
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
    for (; x + 4 < n; x += 4)
        Store(dst + x, Load(src + x));
    Store(dst + n - 4, Load(src + n - 4));
}

#else  // plain loops where SSE2 is missing

FROTHEX_PIXEL_LOOP inline void CopySpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int x = 0; x < n; ++x)
        dst[x] = src[x];
}

#endif

#if defined(__AVX2__)

// BlendQuad for eight pixels.
inline __m256i BlendOct(__m256i s, __m256i d, __m256i a32) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a8 = _mm256_or_si256(
        a32, _mm256_or_si256(_mm256_slli_epi32(a32, 8), _mm256_slli_epi32(a32, 16)));
    const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(128);
    auto half8 = [&](__m256i s16, __m256i d16, __m256i a16) {
        __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(s16, a16),
                                     _mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a16)));
        x = _mm256_add_epi16(x, half);
        return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
    };
    const __m256i lo = half8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                             _mm256_unpacklo_epi8(a8, zero));
    const __m256i hi = half8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                             _mm256_unpackhi_epi8(a8, zero));
    return _mm256_packus_epi16(lo, hi);
}

#endif

// n pixels blended with the red channel of the mask's. A pixel must be blended once only, so
// a short end is the group of four that ends there with the pixels already done kept as they
// are now.
FROTHEX_PIXEL_LOOP inline void BlendSpan(std::uint32_t* dst, const std::uint32_t* src,
                                         const std::uint32_t* mask, int n) {
    int x = 0;
#if defined(__AVX2__)
    const __m256i red8 = _mm256_set1_epi32(0xFF);
    for (; x + 8 <= n; x += 8)
        Store8(dst + x,
               BlendOct(Load8(src + x), Load8(dst + x), _mm256_and_si256(Load8(mask + x), red8)));
#endif
#if defined(__SSE2__)
    const __m128i red = _mm_set1_epi32(0xFF);
    for (; x + 4 <= n; x += 4)
        Store(dst + x, BlendQuad(Load(src + x), Load(dst + x), _mm_and_si128(Load(mask + x), red)));
    if (x < n && n >= 4) {
        const int end = n - 4, done = x - end;  // lanes 0 .. done - 1 are blended already
        const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
        const __m128i keep = _mm_cmplt_epi32(lanes, _mm_set1_epi32(done));
        const __m128i d = Load(dst + end);
        const __m128i out = BlendQuad(Load(src + end), d, _mm_and_si128(Load(mask + end), red));
        Store(dst + end, _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out)));
        return;
    }
#endif
    for (; x < n; ++x)
        dst[x] = Blend(src[x], dst[x], mask[x] & 0xFF);
}

// MaskRows with the mask's pixels taken as the plan says (mask is read only where it is partly
// clear). The source and the destination must not overlap.
FROTHEX_PIXEL_LOOP inline void PlanRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                        int srcPitch, const std::uint32_t* mask, int maskPitch,
                                        const CAlphaRuns::Plan& plan) {
    const CAlphaRuns::Piece* pieces = plan.pieces.data();
    for (const CAlphaRuns::Band& band : plan.bands) {
        const CAlphaRuns::Piece* first = pieces + band.first;
        if (band.count == 1 && first->opaque) {
            // The commonest band by far, the body of a card: one plain copy a row.
            const int at = first->at, n = first->count;
            for (int r = 0; r < band.rows; ++r, dst += dstPitch, src += srcPitch)
                CopySpan(dst + at, src + at, n);
            mask += static_cast<std::ptrdiff_t>(band.rows) * maskPitch;
            continue;
        }
        for (int r = 0; r < band.rows; ++r, dst += dstPitch, src += srcPitch, mask += maskPitch)
            for (const CAlphaRuns::Piece* p = first; p != first + band.count; ++p) {
                if (p->opaque) {
                    CopySpan(dst + p->at, src + p->at, p->count);
                } else {
                    BlendSpan(dst + p->at, src + p->at, mask + p->at, p->count);
                }
            }
    }
}

}  // namespace
}  // namespace blit
