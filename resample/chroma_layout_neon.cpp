#include <arm_neon.h>

#include "resample/chroma_layout.h"

namespace sty::resample {
namespace {

void interleave_neon(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs) {
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const uint8x16x2_t out = {{vld1q_u8(v + i), vld1q_u8(u + i)}};
    vst2q_u8(vu + 2 * i, out);
  }
  interleave_c(u + i, v + i, vu + 2 * i, pairs - i);
}

void deinterleave_neon(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs) {
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const uint8x16x2_t in = vld2q_u8(vu + 2 * i);
    vst1q_u8(v + i, in.val[0]);
    vst1q_u8(u + i, in.val[1]);
  }
  deinterleave_c(vu + 2 * i, u + i, v + i, pairs - i);
}

}  // namespace

void init_chroma_layout_kernels_neon(ChromaLayoutKernels* k) {
  k->interleave = interleave_neon;
  k->deinterleave = deinterleave_neon;
}

}  // namespace sty::resample
