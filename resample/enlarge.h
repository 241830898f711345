// Factor-2 enlargement row kernels and their table.
#ifndef STY_RESAMPLE_ENLARGE_H_
#define STY_RESAMPLE_ENLARGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/workers.h"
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
// out[c] = half_blend(upper[c], lower[c]) for c = 0 ... bytes - 1; out may be upper.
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

// CS_MagnifyData's factor-2 enlargement of a plane of kBytes-byte samples (luma 1, V/U pairs 2),
// small_width samples a row, into a plane of twice its width (at least) and exactly twice its
// height, in bands of reduced rows that may run in any order or at once. A band of reduced rows
// first ... last - 1 writes output rows 2 * first ... 2 * last - 1 (dst, rows stride bytes apart)
// and hands each to finish(y, row) once it is final and will not be read again; finish may then
// change it. The row between two bands is blended from the band above's last row as it was
// enlarged, which the band takes again.
template <int32_t kBytes, typename Finish>
void enlarge_band_by_2(const uint8_t* src, int32_t small_width, Band small_rows, uint8_t* dst,
                       ptrdiff_t stride, int32_t width, const Finish& finish) {
  if (small_width < 1 || small_rows.last <= small_rows.first) return;
  const EnlargeKernels& k = enlarge_kernels();
  const ptrdiff_t small_row_bytes = static_cast<ptrdiff_t>(small_width) * kBytes;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * kBytes;
  const auto row = [&](int32_t y) { return dst + y * stride; };
  // Reduced row r, enlarged along the row into out; columns past twice the reduced width repeat
  // the last sample.
  const auto enlarge = [&](int32_t r, uint8_t* out) {
    (kBytes == 1 ? k.enlarge_row : k.enlarge_pairs_row)(src + r * small_row_bytes, out,
                                                        small_width);
    for (ptrdiff_t c = 2 * small_row_bytes; c < row_bytes; ++c) out[c] = out[c - kBytes];
  };
  for (int32_t r = small_rows.first; r < small_rows.last; ++r) {
    uint8_t* upper = row(2 * r);
    uint8_t* lower = row(2 * r + 1);
    enlarge(r, lower);
    if (r == 0) {
      std::memcpy(upper, lower, static_cast<size_t>(row_bytes));
    } else if (r == small_rows.first) {
      enlarge(r - 1, upper);
      k.half_blend_row(upper, lower, upper, row_bytes);
    } else {
      k.half_blend_row(row(2 * r - 1), lower, upper, row_bytes);
      finish(2 * r - 1, row(2 * r - 1));
    }
    finish(2 * r, upper);
  }
  finish(2 * small_rows.last - 1, row(2 * small_rows.last - 1));
}

}  // namespace sty::resample

#endif  // STY_RESAMPLE_ENLARGE_H_
