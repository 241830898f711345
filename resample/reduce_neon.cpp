#include <arm_neon.h>

#include "resample/reduce.h"

namespace sty::resample {
namespace {

// The vector loads read the odd sample after the last one taken, which a full row always has.
void shrink_row_neon(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) vst1q_u8(dst + i, vld2q_u8(src + 2 * i).val[0]);
  shrink_row_c(src + 2 * i, dst + i, count - i);
}

void shrink_pairs_row_neon(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8x16x4_t in = vld4q_u8(src + 4 * i);  // V, U of the even pairs, then of the odd
    const uint8x16x2_t out = {{in.val[0], in.val[1]}};
    vst2q_u8(dst + 2 * i, out);
  }
  shrink_pairs_row_c(src + 4 * i, dst + 2 * i, count - i);
}

}  // namespace

void init_reduce_kernels_neon(ReduceKernels* k) {
  k->shrink_row = shrink_row_neon;
  k->shrink_pairs_row = shrink_pairs_row_neon;
}

}  // namespace sty::resample
