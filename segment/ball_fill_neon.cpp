// NEON kernels of the trapped-ball fill: sixteen bytes, or four summed-area words, a step.
#include <arm_neon.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

// All ones on an unlabelled pixel whose left and upper neighbours are unlabelled too.
inline uint16x4_t free4(const int32_t* labels, const int32_t* above) {
  const int32x4_t any =
      vorrq_s32(vorrq_s32(vld1q_s32(labels), vld1q_s32(labels - 1)), vld1q_s32(above));
  return vmovn_u32(vceqq_s32(any, vdupq_n_s32(0)));
}

void block_mask_row_neon(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                         uint8_t* out, int32_t count) {
  if (count < 16) return block_mask_row_c(edges, labels, above, out, count);
  const auto step = [&](int32_t k) {
    const uint8x8_t free_low =
        vmovn_u16(vcombine_u16(free4(labels + k, above + k), free4(labels + k + 4, above + k + 4)));
    const uint8x8_t free_high = vmovn_u16(
        vcombine_u16(free4(labels + k + 8, above + k + 8), free4(labels + k + 12, above + k + 12)));
    const uint8x16_t edge = vceqq_u8(vld1q_u8(edges + k), vdupq_n_u8(255));
    const uint8x16_t blocked = vornq_u8(edge, vcombine_u8(free_low, free_high));
    vst1q_u8(out + k, vandq_u8(blocked, vdupq_n_u8(1)));
  };
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) step(k);
  // The last sixteen again, ending with the row: they come out as the steps before wrote them.
  if (k < count) step(count - 16);
}

// Inclusive prefix sums of eight 16-bit lanes in three shifted adds.
inline uint16x8_t prefix8(uint16x8_t v) {
  const uint16x8_t zero = vdupq_n_u16(0);
  v = vaddq_u16(v, vextq_u16(zero, v, 7));
  v = vaddq_u16(v, vextq_u16(zero, v, 6));
  return vaddq_u16(v, vextq_u16(zero, v, 4));
}

void integral_row_neon(const uint8_t* mask, const uint32_t* above, uint32_t* out, int32_t width) {
  uint32x4_t carry = vdupq_n_u32(0);  // the row sum so far in every lane
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // The prefix sums of sixteen bytes in 16-bit lanes (at most 16 * 255), then widened onto the
    // row sum so far.
    const uint8x16_t bytes = vld1q_u8(mask + x);
    const uint16x8_t low = prefix8(vmovl_u8(vget_low_u8(bytes)));
    const uint16x8_t high =
        vaddq_u16(prefix8(vmovl_u8(vget_high_u8(bytes))), vdupq_lane_u16(vget_high_u16(low), 3));
    const uint32x4_t sums[4] = {
        vaddw_u16(carry, vget_low_u16(low)), vaddw_u16(carry, vget_high_u16(low)),
        vaddw_u16(carry, vget_low_u16(high)), vaddw_u16(carry, vget_high_u16(high))};
    for (int32_t q = 0; q < 4; ++q) {
      vst1q_u32(out + x + 4 * q, vaddq_u32(sums[q], vld1q_u32(above + x + 4 * q)));
    }
    carry = vdupq_lane_u32(vget_high_u32(sums[3]), 1);
  }
  uint32_t row_sum = vgetq_lane_u32(carry, 0);
  for (; x < width; ++x) {
    row_sum += mask[x];
    out[x] = above[x] + row_sum;
  }
}

// bottom - top of four columns. A window's sum is this at its right column less this at its left
// one, modulo 2^32, so the window is clear exactly when the two are equal.
inline uint32x4_t columns4(const uint32_t* top, const uint32_t* bottom) {
  return vsubq_u32(vld1q_u32(bottom), vld1q_u32(top));
}

// 1 per clear window of eight, from the compares of their left and right columns.
inline uint8x8_t clear8(uint32x4_t equal_low, uint32x4_t equal_high) {
  return vshr_n_u8(vmovn_u16(vcombine_u16(vmovn_u32(equal_low), vmovn_u32(equal_high))), 7);
}

// The windows k ... k + 7 of any side, from the four rows of the table they read.
inline void clear_windows8(const uint32_t* top, const uint32_t* bottom, uint8_t* out, int32_t k,
                           int32_t side) {
  const uint32x4_t low =
      vceqq_u32(columns4(top + k + side, bottom + k + side), columns4(top + k, bottom + k));
  const uint32x4_t high = vceqq_u32(columns4(top + k + side + 4, bottom + k + side + 4),
                                    columns4(top + k + 4, bottom + k + 4));
  vst1_u8(out + k, clear8(low, high));
}

void clear_windows_row_neon(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                            int32_t count, int32_t side) {
  if (count < 8) return clear_windows_row_c(top, bottom, out, count, side);
  int32_t k = 0;
  // The two sides the segmentation's balls have keep the columns in registers: each column is
  // read once, as the right column of its windows, and is the left column of the windows a side
  // further on.
  if (side == 8) {
    uint32x4_t left_low = columns4(top, bottom), left_high = columns4(top + 4, bottom + 4);
    for (; k + 8 <= count; k += 8) {
      const uint32x4_t right_low = columns4(top + k + 8, bottom + k + 8);
      const uint32x4_t right_high = columns4(top + k + 12, bottom + k + 12);
      vst1_u8(out + k, clear8(vceqq_u32(right_low, left_low), vceqq_u32(right_high, left_high)));
      left_low = right_low;
      left_high = right_high;
    }
  } else if (side == 2) {
    // Columns up to k + 11 are read, within count + 1 while k + 10 <= count.
    uint32x4_t left = columns4(top, bottom);
    for (; k + 10 <= count; k += 8) {
      const uint32x4_t middle = columns4(top + k + 4, bottom + k + 4);
      const uint32x4_t next = columns4(top + k + 8, bottom + k + 8);
      vst1_u8(out + k, clear8(vceqq_u32(vextq_u32(left, middle, 2), left),
                              vceqq_u32(vextq_u32(middle, next, 2), middle)));
      left = next;
    }
  }
  for (; k + 8 <= count; k += 8) clear_windows8(top, bottom, out, k, side);
  // The last eight again, ending with the row: they come out as the steps before wrote them.
  if (k < count) clear_windows8(top, bottom, out, count - 8, side);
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
  for (; x + 16 <= width; x += 16)
    vst1q_u8(dst + x, vorrq_u8(vld1q_u8(dst + x), vld1q_u8(src + x)));
  or_row_c(dst + x, src + x, width - x);
}

int32_t find_seed_neon(const uint8_t* ball, const int32_t* labels, int32_t count) {
  const int32x4_t zero = vdupq_n_s32(0);
  // Four bits per byte lane: a 16-byte comparison result narrowed to one 64-bit word.
  const auto nibbles = [](uint8x16_t v) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(v), 4)), 0);
  };
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const uint8x16_t covered = vtstq_u8(vld1q_u8(ball + k), vld1q_u8(ball + k));
    if (nibbles(covered) == 0) continue;
    const uint16x8_t low = vcombine_u16(vmovn_u32(vceqq_s32(vld1q_s32(labels + k), zero)),
                                        vmovn_u32(vceqq_s32(vld1q_s32(labels + k + 4), zero)));
    const uint16x8_t high = vcombine_u16(vmovn_u32(vceqq_s32(vld1q_s32(labels + k + 8), zero)),
                                         vmovn_u32(vceqq_s32(vld1q_s32(labels + k + 12), zero)));
    const uint8x16_t unlabelled = vcombine_u8(vmovn_u16(low), vmovn_u16(high));
    const uint64_t seeds = nibbles(vandq_u8(covered, unlabelled));
    if (seeds != 0) return k + static_cast<int32_t>(__builtin_ctzll(seeds) / 4);
  }
  return k + find_seed_c(ball + k, labels + k, count - k);
}

}  // namespace

void init_ball_fill_kernels_neon(BallFillKernels* k) {
  k->block_mask_row = block_mask_row_neon;
  k->integral_row = integral_row_neon;
  k->clear_windows_row = clear_windows_row_neon;
  k->or_ahead_row = or_ahead_row_neon;
  k->or_row = or_row_neon;
  k->find_seed = find_seed_neon;
}

}  // namespace sty::segment
