// Factor-2 enlargement row kernels and their table.
#ifndef STY_RESAMPLE_ENLARGE_H_
#define STY_RESAMPLE_ENLARGE_H_

#include <cstddef>
#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::resample {

// (a >> 1) + (b >> 1): each term truncated on its own, at most 254.
static inline uint8_t half_blend(int32_t a, int32_t b) {
  return static_cast<uint8_t>((a >> 1) + (b >> 1));
}

// Horizontal factor-2 pass of a row of count >= 1 samples into 2 * count: out[2i] = in[i],
// out[2i + 1] = half_blend(in[i], in[i + 1]), and the last sample twice at the end.
using EnlargeRowFn = void (*)(const uint8_t* in, uint8_t* out, int32_t count);
// The same on V/U pairs (count pairs in, 2 * count out), V blending with V and U with U.
using EnlargePairsRowFn = void (*)(const uint8_t* in, uint8_t* out, int32_t count);
// out[c] = half_blend(upper[c], lower[c]) for c = 0 ... bytes - 1.
using HalfBlendRowFn = void (*)(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                                ptrdiff_t bytes);

struct EnlargeKernels {
  EnlargeRowFn enlarge_row;
  EnlargePairsRowFn enlarge_pairs_row;
  HalfBlendRowFn half_blend_row;
};

void enlarge_row_c(const uint8_t* in, uint8_t* out, int32_t count);
void enlarge_pairs_row_c(const uint8_t* in, uint8_t* out, int32_t count);
void half_blend_row_c(const uint8_t* upper, const uint8_t* lower, uint8_t* out, ptrdiff_t bytes);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_enlarge_kernels(EnlargeKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_enlarge_kernels_sse2(EnlargeKernels* k);
#endif
#if STY_HAVE_NEON
void init_enlarge_kernels_neon(EnlargeKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_enlarge_kernels_simd128(EnlargeKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const EnlargeKernels& enlarge_kernels();

// CS_MagnifyData in two phases, 0 then 1, each in parts that may run in any order or at once.
void magnify_part(const StylizationModel* style, uint8_t* out, int32_t phase, int32_t part,
                  int32_t parts);

}  // namespace sty::resample

#endif  // STY_RESAMPLE_ENLARGE_H_
