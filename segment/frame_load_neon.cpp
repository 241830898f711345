// NEON edge-mask row: sixteen pixels a step in 8-bit lanes.
#include <arm_neon.h>

#include "segment/frame_load.h"

namespace sty::segment {
namespace {

void edge_mask_row_neon(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold) {
  const uint8x16_t limit = vdupq_n_u8(static_cast<uint8_t>(threshold));
  int32_t x = 1;
  for (; x + 16 <= width - 1; x += 16) {
    const uint8x16_t across = vabdq_u8(vld1q_u8(row + x - 1), vld1q_u8(row + x + 1));
    const uint8x16_t along = vabdq_u8(vld1q_u8(above + x), vld1q_u8(below + x));
    vst1q_u8(mask + x, vcgtq_u8(vaddq_u8(across, along), limit));
  }
  edge_mask_row_c(above + x - 1, row + x - 1, below + x - 1, mask + x - 1, width - x + 1,
                  threshold);
}

}  // namespace

void init_frame_load_kernels_neon(FrameLoadKernels* k) { k->edge_mask_row = edge_mask_row_neon; }

}  // namespace sty::segment
