// NEON row kernels of the edge overlay; the row ends go through the same scalar arithmetic.
#include <arm_neon.h>

#include "edges/darken.h"

namespace sty::edges {
namespace {

// smooth3 of 16 pixels in unsigned 16-bit lanes (at most 65025 before the shift).
inline uint8x16_t smooth16(uint8x16_t a, uint8x16_t b, uint8x16_t c) {
  const uint8x8_t w_outer = vdup_n_u8(72);
  const uint8x8_t w_centre = vdup_n_u8(111);
  uint16x8_t lo = vmulq_u16(vaddl_u8(vget_low_u8(a), vget_low_u8(c)), vmovl_u8(w_outer));
  uint16x8_t hi = vmulq_u16(vaddl_u8(vget_high_u8(a), vget_high_u8(c)), vmovl_u8(w_outer));
  lo = vmlal_u8(lo, vget_low_u8(b), w_centre);
  hi = vmlal_u8(hi, vget_high_u8(b), w_centre);
  return vcombine_u8(vshrn_n_u16(lo, 8), vshrn_n_u16(hi, 8));
}

void smooth_row_neon(const uint8_t* src, uint8_t* dst, int32_t width) {
  if (width < 18) return smooth_row_c(src, dst, width);
  const auto step = [&](int32_t x) {
    vst1q_u8(dst + x, smooth16(vld1q_u8(src + x - 1), vld1q_u8(src + x), vld1q_u8(src + x + 1)));
  };
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) step(x);
  // The last sixteen again, ending before the last pixel: they come out as the steps before wrote
  // them.
  if (x <= width - 2) step(width - 17);
}

void smooth_columns_neon(const uint8_t* upper, uint8_t* row, const uint8_t* lower, int32_t width) {
  if (width < 18) return smooth_columns_c(upper, row, lower, width);
  const auto smooth = [&](int32_t x) {
    return smooth16(vld1q_u8(upper + x), vld1q_u8(row + x), vld1q_u8(lower + x));
  };
  // In place: the last sixteen, ending before the last pixel, are smoothed before the steps
  // overwrite any of them and stored after; each column depends on its own pixels alone.
  const uint8x16_t last = smooth(width - 17);
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) vst1q_u8(row + x, smooth(x));
  if (x <= width - 2) vst1q_u8(row + width - 17, last);
}

uint8_t strength_row_neon(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                          uint8_t* strength, int32_t width) {
  if (width < 20) return strength_row_c(upper, row, lower, strength, width);
  strength[0] = strength[1] = 0;
  strength[width - 2] = strength[width - 1] = 0;
  uint8x16_t strongest = vdupq_n_u8(0);
  const auto step = [&](int32_t x) {
    const uint8x16_t c = vld1q_u8(row + x);
    const uint8x16_t vertical =
        vmaxq_u8(vqsubq_u8(c, vld1q_u8(upper + x)), vqsubq_u8(c, vld1q_u8(lower + x)));
    const uint8x16_t horizontal =
        vmaxq_u8(vqsubq_u8(c, vld1q_u8(row + x - 1)), vqsubq_u8(c, vld1q_u8(row + x + 1)));
    const uint8x16_t drop = vmaxq_u8(vertical, horizontal);
    vst1q_u8(strength + x, drop);
    strongest = vmaxq_u8(strongest, drop);
  };
  int32_t x = 2;
  for (; x + 18 <= width; x += 16) step(x);
  // The last sixteen again, ending two before the row's end: they come out as the steps before
  // wrote them, and the strongest drop is the same.
  if (x <= width - 3) step(width - 18);
  uint8x8_t folded = vpmax_u8(vget_low_u8(strongest), vget_high_u8(strongest));
  folded = vpmax_u8(folded, folded);
  folded = vpmax_u8(folded, folded);
  folded = vpmax_u8(folded, folded);
  return vget_lane_u8(folded, 0);
}

// The largest of sixteen bytes.
inline uint8_t largest(uint8x16_t v) {
#if defined(__aarch64__)
  return vmaxvq_u8(v);
#else
  uint8x8_t folded = vmax_u8(vget_low_u8(v), vget_high_u8(v));
  folded = vpmax_u8(folded, folded);
  folded = vpmax_u8(folded, folded);
  folded = vpmax_u8(folded, folded);
  return vget_lane_u8(folded, 0);
#endif
}

// The weight lookup as table lookups: a lookup answers 0 for an index past its table, and
// strength - t j (mod 256) lies inside table j of t entries exactly for the strengths that belong
// to it. Only the tables up to the strongest of each sixteen are looked in: most of a frame lies
// far below its strongest edge. AArch64 looks sixteen pixels up in 64 entries at once, ARMv7 eight
// in 32.
void darken_row_neon(uint8_t* out, const uint8_t* strength, const uint8_t* weight,
                     uint8_t strongest, int32_t width) {
#if defined(__aarch64__)
  constexpr int32_t kShift = 6;
  uint8x16x4_t table[4];
  for (int32_t j = 0; j <= strongest >> kShift; ++j) {
    for (int32_t q = 0; q < 4; ++q) table[j].val[q] = vld1q_u8(weight + 64 * j + 16 * q);
  }
  const auto weights = [&](uint8x16_t s) {
    uint8x16_t w = vqtbl4q_u8(table[0], s);
    for (int32_t j = 1; j <= largest(s) >> kShift; ++j) {
      w = vorrq_u8(w, vqtbl4q_u8(table[j], vsubq_u8(s, vdupq_n_u8(static_cast<uint8_t>(64 * j)))));
    }
    return w;
  };
#else
  constexpr int32_t kShift = 5;
  uint8x8x4_t table[8];
  for (int32_t j = 0; j <= strongest >> kShift; ++j) {
    for (int32_t q = 0; q < 4; ++q) table[j].val[q] = vld1_u8(weight + 32 * j + 8 * q);
  }
  const auto weights = [&](uint8x16_t s) {
    uint8x8_t w_lo = vtbl4_u8(table[0], vget_low_u8(s));
    uint8x8_t w_hi = vtbl4_u8(table[0], vget_high_u8(s));
    for (int32_t j = 1; j <= largest(s) >> kShift; ++j) {
      const uint8x16_t index = vsubq_u8(s, vdupq_n_u8(static_cast<uint8_t>(32 * j)));
      w_lo = vorr_u8(w_lo, vtbl4_u8(table[j], vget_low_u8(index)));
      w_hi = vorr_u8(w_hi, vtbl4_u8(table[j], vget_high_u8(index)));
    }
    return vcombine_u8(w_lo, w_hi);
  };
#endif
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8x16_t w = weights(vld1q_u8(strength + x));
    const uint8x16_t o = vld1q_u8(out + x);
    vst1q_u8(out + x, vcombine_u8(vshrn_n_u16(vmull_u8(vget_low_u8(o), vget_low_u8(w)), 8),
                                  vshrn_n_u16(vmull_u8(vget_high_u8(o), vget_high_u8(w)), 8)));
  }
  darken_row_c(out + x, strength + x, weight, strongest, width - x);
}

}  // namespace

void init_edge_kernels_neon(EdgeKernels* k) {
  k->smooth_row = smooth_row_neon;
  k->smooth_columns = smooth_columns_neon;
  k->strength_row = strength_row_neon;
  k->darken_row = darken_row_neon;
}

}  // namespace sty::edges
