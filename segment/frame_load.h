// Row kernels of the frame loader's edge mask.
#ifndef STY_SEGMENT_FRAME_LOAD_H_
#define STY_SEGMENT_FRAME_LOAD_H_

#include <cstdint>

#include "stylizeTamro/segment.h"

namespace sty::segment {

// Columns 1 ... width - 2 of one inner row of the loader's edge mask: 255 where
// (|row[x - 1] - row[x + 1]| + |above[x] - below[x]|) mod 256 exceeds threshold (0 ... 254), else
// 0. Both terms lie in 0 ... 255 and wrap in their 8-bit sum, so 8-bit lanes are exact. width >= 3;
// mask lies apart from the rows.
using EdgeMaskRowFn = void (*)(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                               uint8_t* mask, int32_t width, int32_t threshold);

struct FrameLoadKernels {
  EdgeMaskRowFn edge_mask_row;
};

void edge_mask_row_c(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* mask,
                     int32_t width, int32_t threshold);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_frame_load_kernels(FrameLoadKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_frame_load_kernels_sse2(FrameLoadKernels* k);
// The AVX2 row finishes with it.
void edge_mask_row_sse2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold);
#endif
#if STY_HAVE_AVX2
void init_frame_load_kernels_avx2(FrameLoadKernels* k);
#endif
#if STY_HAVE_NEON
void init_frame_load_kernels_neon(FrameLoadKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_frame_load_kernels_simd128(FrameLoadKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const FrameLoadKernels& frame_load_kernels();

// CS_LoadOneFrame without the clear of seg->labels, for a caller that writes every label next.
void load_frame_keeping_labels(SegmentationModel* seg, const uint8_t* frame);

// load_frame_keeping_labels without setting regionCount, in parts: part part of parts loads the
// colour, Lab and edge-mask rows of its band; the parts may run in any order or at once.
void load_frame_rows(SegmentationModel* seg, const uint8_t* frame, int32_t part, int32_t parts);

}  // namespace sty::segment

#endif  // STY_SEGMENT_FRAME_LOAD_H_
