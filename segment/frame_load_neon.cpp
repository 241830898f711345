// NEON edge-mask row: sixteen pixels a step in 8-bit lanes.
#include <arm_neon.h>

#include "segment/frame_load.h"

namespace sty::segment {
namespace {

void edge_mask_row_neon(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold) {
  if (width < 18) return edge_mask_row_c(above, row, below, mask, width, threshold);
  const uint8x16_t limit = vdupq_n_u8(static_cast<uint8_t>(threshold));
  const auto step = [&](int32_t x) {
    const uint8x16_t across = vabdq_u8(vld1q_u8(row + x - 1), vld1q_u8(row + x + 1));
    const uint8x16_t along = vabdq_u8(vld1q_u8(above + x), vld1q_u8(below + x));
    vst1q_u8(mask + x, vcgtq_u8(vaddq_u8(across, along), limit));
  };
  int32_t x = 1;
  for (; x + 16 <= width - 1; x += 16) step(x);
  // The last sixteen again, ending before the last pixel: they come out as the steps before wrote
  // them.
  if (x < width - 1) step(width - 17);
}

}  // namespace

void init_frame_load_kernels_neon(FrameLoadKernels* k) { k->edge_mask_row = edge_mask_row_neon; }

}  // namespace sty::segment
