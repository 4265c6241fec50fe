// The planned masked copy for processors with AVX2: the same loops, compiled for them, eight
// pixels a step. Built with AVX2 only where the platform's build says so; elsewhere empty.
#include "platform/gapi/BlitSpans.h"

#if defined(__AVX2__) && defined(FROTHEX_WIDE_BLITS)

namespace blit::wide {

FROTHEX_PIXEL_LOOP void MaskPlanRows(std::uint32_t* dst, int dstPitch, const std::uint32_t* src,
                                     int srcPitch, const std::uint32_t* mask, int maskPitch,
                                     const CAlphaRuns::Plan& plan) {
    PlanRows(dst, dstPitch, src, srcPitch, mask, maskPitch, plan);
}

}  // namespace blit::wide

#endif
