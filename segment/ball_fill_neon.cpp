// NEON kernels of the trapped-ball fill: sixteen bytes, or four summed-area words, a step.
#include <arm_neon.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

// 0 or 1 per window of four: the wrapping 32-bit sums compared for equality.
inline uint16x4_t clear4(const uint32_t* top, const uint32_t* bottom, int32_t side) {
  const uint32x4_t sum = vsubq_u32(vaddq_u32(vld1q_u32(bottom + side), vld1q_u32(top)),
                                   vld1q_u32(top + side));
  return vmovn_u32(vshrq_n_u32(vceqq_u32(sum, vld1q_u32(bottom)), 31));
}

}  // namespace

void clear_windows_row_neon(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                            int32_t count, int32_t side) {
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const uint16x8_t both = vcombine_u16(clear4(top + k, bottom + k, side),
                                         clear4(top + k + 4, bottom + k + 4, side));
    vst1_u8(out + k, vmovn_u16(both));
  }
  clear_windows_row_c(top + k, bottom + k, out + k, count - k, side);
}

void or_ahead_row_neon(uint8_t* row, int32_t width, int32_t distance) {
  // Both loads of a step come before its store, and later steps read only bytes past it.
  int32_t x = 0;
  for (; x + 16 <= width - distance; x += 16) {
    vst1q_u8(row + x, vorrq_u8(vld1q_u8(row + x), vld1q_u8(row + x + distance)));
  }
  for (; x < width - distance; ++x) row[x] |= row[x + distance];
}

void or_row_neon(uint8_t* dst, const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) vst1q_u8(dst + x, vorrq_u8(vld1q_u8(dst + x), vld1q_u8(src + x)));
  or_row_c(dst + x, src + x, width - x);
}

}  // namespace sty::segment
