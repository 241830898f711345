// NEON fused NV21 -> colour -> Lab row: eight pixels a step, colour in 16-bit lanes, weighted sums
// in 32-bit lanes. ARMv7 has no gather: the companding steps are loaded into their lanes one pixel
// at a time, and the lightness follows from the companded Y step by arithmetic.
#include <arm_neon.h>

#include "color/yuv_lab.h"

namespace sty::color {
namespace {

// The table's entries at the four indices, each loaded straight into its lane.
inline int32x4_t look_up4(const int32_t* table, uint32x4_t index) {
  int32x4_t f = vld1q_dup_s32(table + vgetq_lane_u32(index, 0));
  f = vld1q_lane_s32(table + vgetq_lane_u32(index, 1), f, 1);
  f = vld1q_lane_s32(table + vgetq_lane_u32(index, 2), f, 2);
  return vld1q_lane_s32(table + vgetq_lane_u32(index, 3), f, 3);
}

// f of four weighted sums (0 ... 261120): the step at (sum + 512) >> 10, less 1 for the sums of
// index 2 above the linear limit (2313 ... 2559), whose compare lanes are -1.
inline int32x4_t companded4(const int32_t* table, uint32x4_t sum) {
  const uint32x4_t above = vcltq_u32(vsubq_u32(sum, vdupq_n_u32(2313)), vdupq_n_u32(2560 - 2313));
  return vaddq_s32(look_up4(table, vrshrq_n_u32(sum, 10)), vreinterpretq_s32_u32(above));
}

// f of the weights w[0], w[1], w[2] over eight pixels, in two halves of four.
struct Companded8 {
  int32x4_t low, high;
};

inline Companded8 companded8(const int32_t* table, uint16x8_t c0, uint16x8_t c1, uint16x8_t c2,
                             uint16x4_t w) {
  uint32x4_t lo = vmull_lane_u16(vget_low_u16(c0), w, 0);
  uint32x4_t hi = vmull_lane_u16(vget_high_u16(c0), w, 0);
  lo = vmlal_lane_u16(lo, vget_low_u16(c1), w, 1);
  hi = vmlal_lane_u16(hi, vget_high_u16(c1), w, 1);
  lo = vmlal_lane_u16(lo, vget_low_u16(c2), w, 2);
  hi = vmlal_lane_u16(hi, vget_high_u16(c2), w, 2);
  return {companded4(table, lo), companded4(table, hi)};
}

inline int16x8_t narrow(Companded8 f) { return vcombine_s16(vmovn_s32(f.low), vmovn_s32(f.high)); }

// ((w[lane] * diff + 512) >> 10) + 128, clamped to a byte; diff within +-1025.
template <int kLane>
inline uint8x8_t chroma_axis(int16x8_t diff, int16x4_t w) {
  const int32x4_t lo = vrshrq_n_s32(vmull_lane_s16(vget_low_s16(diff), w, kLane), 10);
  const int32x4_t hi = vrshrq_n_s32(vmull_lane_s16(vget_high_s16(diff), w, kLane), 10);
  return vqmovun_s16(vaddq_s16(vcombine_s16(vmovn_s32(lo), vmovn_s32(hi)), vdupq_n_s16(128)));
}

// The lightness step of f of Y, (302899 f - 42257613) >> 20: the cube-root formula gives the
// linear values at the indices 0 ... 2 as well (f 141, 173, 203 and 204 map to 0, 9, 18, 18). f is
// at least 141, so the sum is positive and the two saturating shifts make the one shift by 20.
inline uint8x8_t lightness(Companded8 fy) {
  const int32x4_t bias = vdupq_n_s32(-42257613);
  const uint16x4_t lo = vqshrun_n_s32(vmlaq_n_s32(bias, fy.low, 302899), 16);
  const uint16x4_t hi = vqshrun_n_s32(vmlaq_n_s32(bias, fy.high, 302899), 16);
  return vqshrn_n_u16(vcombine_u16(lo, hi), 4);
}

void nv21_to_color_lab_row_neon(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                uint8_t* lab, int32_t width) {
  const int32_t* table = lab_steps().companded;
  const uint8x8_t v_of_pixel = {0, 0, 2, 2, 4, 4, 6, 6};
  const uint8x8_t u_of_pixel = {1, 1, 3, 3, 5, 5, 7, 7};
  const uint8x8_t bias = vdup_n_u8(128);
  const uint16x4_t x_weights = {444, 385, 194, 0};
  const uint16x4_t y_weights = {218, 732, 74, 0};
  const uint16x4_t z_weights = {18, 112, 894, 0};
  const int16x4_t chroma_weights = {92, 44, 227, 180};  // V and U of green, U of blue, V of red
  const int16x4_t lab_weights = {500, 200, 0, 0};       // a and b
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint8x8_t pairs = vld1_u8(vu + x);
    const int16x8_t yp = vreinterpretq_s16_u16(vmovl_u8(vld1_u8(luma + x)));
    // Chroma minus 128 wraps to the right signed value in 16 bits; every term stays within +-29056.
    const int16x8_t v = vreinterpretq_s16_u16(vsubl_u8(vtbl1_u8(pairs, v_of_pixel), bias));
    const int16x8_t u = vreinterpretq_s16_u16(vsubl_u8(vtbl1_u8(pairs, u_of_pixel), bias));
    const int16x8_t vu_term =
        vmlaq_lane_s16(vmulq_lane_s16(v, chroma_weights, 0), u, chroma_weights, 1);
    uint8x8x3_t rgb;
    rgb.val[0] = vqmovun_s16(vaddq_s16(yp, vshrq_n_s16(vmulq_lane_s16(u, chroma_weights, 2), 7)));
    rgb.val[1] = vqmovun_s16(vsubq_s16(vsubq_s16(yp, vshrq_n_s16(vu_term, 7)), vdupq_n_s16(1)));
    rgb.val[2] = vqmovun_s16(vaddq_s16(yp, vshrq_n_s16(vmulq_lane_s16(v, chroma_weights, 3), 7)));
    vst3_u8(color + 3 * x, rgb);

    const uint16x8_t c0 = vmovl_u8(rgb.val[0]);
    const uint16x8_t c1 = vmovl_u8(rgb.val[1]);
    const uint16x8_t c2 = vmovl_u8(rgb.val[2]);
    const Companded8 fy = companded8(table, c0, c1, c2, y_weights);
    const int16x8_t fy16 = narrow(fy);
    uint8x8x3_t out;
    out.val[0] = lightness(fy);
    out.val[1] = chroma_axis<0>(vsubq_s16(narrow(companded8(table, c0, c1, c2, x_weights)), fy16),
                                lab_weights);
    out.val[2] = chroma_axis<1>(vsubq_s16(fy16, narrow(companded8(table, c0, c1, c2, z_weights))),
                                lab_weights);
    vst3_u8(lab + 3 * x, out);
  }
  nv21_to_color_lab_row_c(luma + x, vu + x, color + 3 * x, lab + 3 * x, width - x);
}

}  // namespace

void init_yuv_lab_kernels_neon(YuvLabKernels* k) {
  k->nv21_to_color_lab_row = nv21_to_color_lab_row_neon;
}

}  // namespace sty::color
