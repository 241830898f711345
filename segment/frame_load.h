// Row kernels of the frame loader's edge mask.
#ifndef STY_SEGMENT_FRAME_LOAD_H_
#define STY_SEGMENT_FRAME_LOAD_H_

#include <cstdint>

#include "stylizeTamro/segment.h"

namespace sty::segment {

// Columns 1 ... width - 2 of one inner row of the loader's edge mask: 255 where
// (|row[x - 1] - row[x + 1]| + |above[x] - below[x]|) mod 256 exceeds threshold (0 ... 254), else
// 0. Both terms lie in 0 ... 255 and wrap in their 8-bit sum, so 8-bit lanes are exact. width >= 3.
using EdgeMaskRowFn = void (*)(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                               uint8_t* mask, int32_t width, int32_t threshold);

struct FrameLoadKernels {
  EdgeMaskRowFn edge_mask_row;
};

void edge_mask_row_c(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* mask,
                     int32_t width, int32_t threshold);
#if defined(__x86_64__)
void edge_mask_row_sse2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold);
void edge_mask_row_avx2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold);
#endif
#if defined(__ARM_NEON)
void edge_mask_row_neon(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold);
#endif

// CS_LoadOneFrame without the clear of seg->labels, for a caller that writes every label next.
void load_frame_keeping_labels(SegmentationModel* seg, const uint8_t* frame);

// The reference kernels, upgraded to every variant that cpu_flags allows (0: reference only).
FrameLoadKernels frame_load_kernels(uint32_t cpu_flags);

}  // namespace sty::segment

#endif  // STY_SEGMENT_FRAME_LOAD_H_
