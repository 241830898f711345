// Row kernels of the trapped-ball fill: the blocking mask and its summed-area rows, clear-window
// tests and the OR passes that dilate them into the ball mask.
#ifndef STY_SEGMENT_BALL_FILL_H_
#define STY_SEGMENT_BALL_FILL_H_

#include <cstdint>

#include "base/workers.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// out[k] = 1 when edges[k] == 255 or labels[k - 1], labels[k] or above[k] is not 0, else 0, for
// k = 0 ... count - 1 (labels is read from index -1). out lies apart from the inputs.
using BlockMaskRowFn = void (*)(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                                uint8_t* out, int32_t count);

// out[x] = above[x] + mask[0] + ... + mask[x] for x = 0 ... width - 1, modulo 2^32.
using IntegralRowFn = void (*)(const uint8_t* mask, const uint32_t* above, uint32_t* out,
                               int32_t width);

// out[k] = 1 when the window between columns k and k + side of the summed-area rows top and bottom
// holds no blocking pixel (bottom[k + side] + top[k] - top[k + side] == bottom[k], modulo 2^32),
// else 0, for k = 0 ... count - 1. top and bottom are read up to index count - 1 + side; out lies
// apart from them.
using ClearWindowsRowFn = void (*)(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                                   int32_t count, int32_t side);

// row[x] |= row[x + distance] for x = 0 ... width - distance - 1 in increasing order, in place:
// every read is of a byte not yet written. distance >= 1.
using OrAheadRowFn = void (*)(uint8_t* row, int32_t width, int32_t distance);

// dst[x] |= src[x] for x = 0 ... width - 1; distinct rows.
using OrRowFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t width);

// The first k in 0 ... count - 1 with ball[k] != 0 and labels[k] == 0 (a pixel that starts a new
// region), or count if there is none.
using FindSeedFn = int32_t (*)(const uint8_t* ball, const int32_t* labels, int32_t count);

struct BallFillKernels {
  BlockMaskRowFn block_mask_row;
  IntegralRowFn integral_row;
  ClearWindowsRowFn clear_windows_row;
  OrAheadRowFn or_ahead_row;
  OrRowFn or_row;
  FindSeedFn find_seed;
};

void block_mask_row_c(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                      uint8_t* out, int32_t count);
void integral_row_c(const uint8_t* mask, const uint32_t* above, uint32_t* out, int32_t width);
void clear_windows_row_c(const uint32_t* top, const uint32_t* bottom, uint8_t* out, int32_t count,
                         int32_t side);
void or_ahead_row_c(uint8_t* row, int32_t width, int32_t distance);
void or_row_c(uint8_t* dst, const uint8_t* src, int32_t width);
int32_t find_seed_c(const uint8_t* ball, const int32_t* labels, int32_t count);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_ball_fill_kernels(BallFillKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_ball_fill_kernels_sse2(BallFillKernels* k);
// The AVX2 rows finish with these.
void block_mask_row_sse2(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                         uint8_t* out, int32_t count);
void clear_windows_row_sse2(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                            int32_t count, int32_t side);
void or_row_sse2(uint8_t* dst, const uint8_t* src, int32_t width);
#endif
#if STY_HAVE_AVX2
void init_ball_fill_kernels_avx2(BallFillKernels* k);
#endif
#if STY_HAVE_NEON
void init_ball_fill_kernels_neon(BallFillKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_ball_fill_kernels_simd128(BallFillKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const BallFillKernels& ball_fill_kernels();

// The ball mask of CS_SegmentFillball: ballMask set where a ball of the radius fits between edges
// and labelled pixels, made in bands on the workers (null: on the caller, through the whole-frame
// blockMask and integral). The mask comes out the same either way; in bands, blockMask and
// integral end as scratch.
void mark_ball_mask(SegmentationModel* seg, int32_t radius, Workers* workers);

}  // namespace sty::segment

#endif  // STY_SEGMENT_BALL_FILL_H_
