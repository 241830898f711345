#include <arm_neon.h>

#include "resample/enlarge.h"

namespace sty::resample {
namespace {

inline uint8x16_t half_blend16(uint8x16_t a, uint8x16_t b) {
  return vaddq_u8(vshrq_n_u8(a, 1), vshrq_n_u8(b, 1));
}

void enlarge_row_neon(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 17 <= count; i += 16) {
    const uint8x16_t a = vld1q_u8(in + i);
    const uint8x16x2_t samples = {{a, half_blend16(a, vld1q_u8(in + i + 1))}};
    vst2q_u8(out + 2 * i, samples);
  }
  enlarge_row_c(in + i, out + 2 * i, count - i);
}

void enlarge_pairs_row_neon(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 17 <= count; i += 16) {
    const uint8x16x2_t a = vld2q_u8(in + 2 * i);  // V bytes, U bytes
    const uint8x16x2_t b = vld2q_u8(in + 2 * i + 2);
    const uint8x16x4_t pairs = {
        {a.val[0], a.val[1], half_blend16(a.val[0], b.val[0]), half_blend16(a.val[1], b.val[1])}};
    vst4q_u8(out + 4 * i, pairs);
  }
  enlarge_pairs_row_c(in + 2 * i, out + 4 * i, count - i);
}

void half_blend_row_neon(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                         ptrdiff_t bytes) {
  ptrdiff_t c = 0;
  for (; c + 16 <= bytes; c += 16) {
    vst1q_u8(out + c, half_blend16(vld1q_u8(upper + c), vld1q_u8(lower + c)));
  }
  half_blend_row_c(upper + c, lower + c, out + c, bytes - c);
}

}  // namespace

void init_enlarge_kernels_neon(EnlargeKernels* k) {
  k->enlarge_row = enlarge_row_neon;
  k->enlarge_pairs_row = enlarge_pairs_row_neon;
  k->half_blend_row = half_blend_row_neon;
}

}  // namespace sty::resample
