// NEON fused NV21 -> colour -> Lab row: eight pixels a step, colour in 16-bit lanes, weighted sums
// in 32-bit lanes; ARMv7 has no gather, so the four Lab steps are looked up one pixel at a time.
#include <arm_neon.h>

#include "color/yuv_lab.h"

namespace sty::color {
namespace {

// (sum + 512) >> 10 of the weights w[0], w[1], w[2] over eight pixels; sums up to 261120 need 32
// bits. The weights are lanes of a vector built once a row: GCC 12 rebuilds the operand of every
// vmull_n_u16 inside the loop on ARMv7 and spills.
inline uint16x8_t sum_index(uint16x8_t c0, uint16x8_t c1, uint16x8_t c2, uint16x4_t w,
                            uint16x8_t* above_limit) {
  uint32x4_t lo = vmull_lane_u16(vget_low_u16(c0), w, 0);
  uint32x4_t hi = vmull_lane_u16(vget_high_u16(c0), w, 0);
  lo = vmlal_lane_u16(lo, vget_low_u16(c1), w, 1);
  hi = vmlal_lane_u16(hi, vget_high_u16(c1), w, 1);
  lo = vmlal_lane_u16(lo, vget_low_u16(c2), w, 2);
  hi = vmlal_lane_u16(hi, vget_high_u16(c2), w, 2);
  // Sums of index 2 above the linear limit (2313 ... 2559) take the cube-root entry, one below the
  // table's linear value: their lanes become -1.
  const uint32x4_t offset = vdupq_n_u32(2313);
  const uint32x4_t span = vdupq_n_u32(2560 - 2313);
  *above_limit = vcombine_u16(vmovn_u32(vcltq_u32(vsubq_u32(lo, offset), span)),
                              vmovn_u32(vcltq_u32(vsubq_u32(hi, offset), span)));
  return vcombine_u16(vrshrn_n_u32(lo, 10), vrshrn_n_u32(hi, 10));
}

// ((w[lane] * diff + 512) >> 10) + 128, clamped to a byte; diff within +-1025.
template <int kLane>
inline uint8x8_t chroma_axis(int16x8_t diff, int16x4_t w) {
  const int32x4_t lo = vrshrq_n_s32(vmull_lane_s16(vget_low_s16(diff), w, kLane), 10);
  const int32x4_t hi = vrshrq_n_s32(vmull_lane_s16(vget_high_s16(diff), w, kLane), 10);
  return vqmovun_s16(vaddq_s16(vcombine_s16(vmovn_s32(lo), vmovn_s32(hi)), vdupq_n_s16(128)));
}

void nv21_to_color_lab_row_neon(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                uint8_t* lab, int32_t width) {
  const LabSteps& steps = lab_steps();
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
    uint16x8_t above_x, above_y, above_z;
    uint16_t index[3][8];
    vst1q_u16(index[0], sum_index(c0, c1, c2, x_weights, &above_x));
    vst1q_u16(index[1], sum_index(c0, c1, c2, y_weights, &above_y));
    vst1q_u16(index[2], sum_index(c0, c1, c2, z_weights, &above_z));
    int16_t step[3][8];
    uint8_t lightness[8];
    for (int j = 0; j < 8; ++j) {
      step[0][j] = static_cast<int16_t>(steps.companded[index[0][j]]);
      step[1][j] = static_cast<int16_t>(steps.companded[index[1][j]]);
      step[2][j] = static_cast<int16_t>(steps.companded[index[2][j]]);
      lightness[j] = static_cast<uint8_t>(steps.lightness[index[1][j]]);
    }
    const int16x8_t fx = vaddq_s16(vld1q_s16(step[0]), vreinterpretq_s16_u16(above_x));
    const int16x8_t fy = vaddq_s16(vld1q_s16(step[1]), vreinterpretq_s16_u16(above_y));
    const int16x8_t fz = vaddq_s16(vld1q_s16(step[2]), vreinterpretq_s16_u16(above_z));
    uint8x8x3_t out;
    out.val[0] = vld1_u8(lightness);
    out.val[1] = chroma_axis<0>(vsubq_s16(fx, fy), lab_weights);
    out.val[2] = chroma_axis<1>(vsubq_s16(fy, fz), lab_weights);
    vst3_u8(lab + 3 * x, out);
  }
  nv21_to_color_lab_row_c(luma + x, vu + x, color + 3 * x, lab + 3 * x, width - x);
}

}  // namespace

void init_yuv_lab_kernels_neon(YuvLabKernels* k) {
  k->nv21_to_color_lab_row = nv21_to_color_lab_row_neon;
}

}  // namespace sty::color
