// WebAssembly SIMD128 fused NV21 -> colour -> Lab row: eight pixels a step, colour in 16-bit lanes,
// weighted sums in 32-bit lanes; WebAssembly has no gather, so the four Lab steps are looked up
// one pixel at a time.
#include <wasm_simd128.h>

#include "color/yuv_lab.h"

namespace sty::color {
namespace {

// (sum + 512) >> 10 of the weights (w0, w1, w2) over eight pixels; sums up to 261120 need 32 bits.
inline v128_t sum_index(v128_t c0, v128_t c1, v128_t c2, int32_t w0, int32_t w1, int32_t w2,
                        v128_t* above_limit) {
  const auto weighted = [&](bool high) {
    const auto part = [high](v128_t c, int32_t w) {
      const v128_t weight = wasm_i16x8_splat(static_cast<int16_t>(w));
      return high ? wasm_u32x4_extmul_high_u16x8(c, weight)
                  : wasm_u32x4_extmul_low_u16x8(c, weight);
    };
    return wasm_i32x4_add(wasm_i32x4_add(part(c0, w0), part(c1, w1)), part(c2, w2));
  };
  const v128_t lo = weighted(false), hi = weighted(true);
  // Sums of index 2 above the linear limit (2313 ... 2559) take the cube-root entry, one below the
  // table's linear value: their lanes become -1.
  const v128_t offset = wasm_i32x4_splat(2313);
  const v128_t span = wasm_i32x4_splat(2560 - 2313);
  *above_limit = wasm_i16x8_narrow_i32x4(wasm_u32x4_lt(wasm_i32x4_sub(lo, offset), span),
                                         wasm_u32x4_lt(wasm_i32x4_sub(hi, offset), span));
  const v128_t half = wasm_i32x4_splat(512);
  return wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_i32x4_add(lo, half), 10),
                                 wasm_u32x4_shr(wasm_i32x4_add(hi, half), 10));
}

// ((weight * diff + 512) >> 10) + 128, clamped to a byte, in the low eight bytes; diff within
// +-1025.
inline v128_t chroma_axis(v128_t diff, int16_t weight) {
  const v128_t w = wasm_i16x8_splat(weight);
  const v128_t half = wasm_i32x4_splat(512);
  const v128_t lo = wasm_i32x4_shr(wasm_i32x4_add(wasm_i32x4_extmul_low_i16x8(diff, w), half), 10);
  const v128_t hi = wasm_i32x4_shr(wasm_i32x4_add(wasm_i32x4_extmul_high_i16x8(diff, w), half), 10);
  const v128_t biased = wasm_i16x8_add(wasm_i16x8_narrow_i32x4(lo, hi), wasm_i16x8_splat(128));
  return wasm_u8x16_narrow_i16x8(biased, biased);
}

// The low eight bytes of a, b, c as 24 bytes a0 b0 c0 a1 b1 c1 ... at out.
inline void store_triples(uint8_t* out, v128_t a, v128_t b, v128_t c) {
  const v128_t ab =
      wasm_i8x16_shuffle(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  wasm_v128_store(
      out, wasm_i8x16_shuffle(ab, c, 0, 8, 16, 1, 9, 17, 2, 10, 18, 3, 11, 19, 4, 12, 20, 5));
  const v128_t rest =
      wasm_i8x16_shuffle(ab, c, 13, 21, 6, 14, 22, 7, 15, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  wasm_v128_store64_lane(out + 16, rest, 0);
}

// Saturating 16-bit to byte, in the low eight bytes.
inline v128_t to_bytes(v128_t v) { return wasm_u8x16_narrow_i16x8(v, v); }

void nv21_to_color_lab_row_simd128(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                   uint8_t* lab, int32_t width) {
  const LabSteps& steps = lab_steps();
  const v128_t bias = wasm_i16x8_splat(128);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const v128_t pairs = wasm_v128_load64_zero(vu + x);
    const v128_t yp = wasm_u16x8_load8x8(luma + x);
    // Chroma minus 128; every term stays within +-29056.
    const v128_t v =
        wasm_i16x8_sub(wasm_u16x8_extend_low_u8x16(wasm_i8x16_shuffle(
                           pairs, pairs, 0, 0, 2, 2, 4, 4, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0)),
                       bias);
    const v128_t u =
        wasm_i16x8_sub(wasm_u16x8_extend_low_u8x16(wasm_i8x16_shuffle(
                           pairs, pairs, 1, 1, 3, 3, 5, 5, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0)),
                       bias);
    const v128_t vu_term = wasm_i16x8_add(wasm_i16x8_mul(v, wasm_i16x8_splat(92)),
                                          wasm_i16x8_mul(u, wasm_i16x8_splat(44)));
    const v128_t b0 =
        to_bytes(wasm_i16x8_add(yp, wasm_i16x8_shr(wasm_i16x8_mul(u, wasm_i16x8_splat(227)), 7)));
    const v128_t b1 = to_bytes(
        wasm_i16x8_sub(wasm_i16x8_sub(yp, wasm_i16x8_shr(vu_term, 7)), wasm_i16x8_splat(1)));
    const v128_t b2 =
        to_bytes(wasm_i16x8_add(yp, wasm_i16x8_shr(wasm_i16x8_mul(v, wasm_i16x8_splat(180)), 7)));
    store_triples(color + 3 * x, b0, b1, b2);

    const v128_t c0 = wasm_u16x8_extend_low_u8x16(b0);
    const v128_t c1 = wasm_u16x8_extend_low_u8x16(b1);
    const v128_t c2 = wasm_u16x8_extend_low_u8x16(b2);
    v128_t above_x, above_y, above_z;
    uint16_t index[3][8];
    wasm_v128_store(index[0], sum_index(c0, c1, c2, 444, 385, 194, &above_x));
    wasm_v128_store(index[1], sum_index(c0, c1, c2, 218, 732, 74, &above_y));
    wasm_v128_store(index[2], sum_index(c0, c1, c2, 18, 112, 894, &above_z));
    int16_t step[3][8];
    uint8_t lightness[16] = {};
    for (int j = 0; j < 8; ++j) {
      step[0][j] = static_cast<int16_t>(steps.companded[index[0][j]]);
      step[1][j] = static_cast<int16_t>(steps.companded[index[1][j]]);
      step[2][j] = static_cast<int16_t>(steps.companded[index[2][j]]);
      lightness[j] = static_cast<uint8_t>(steps.lightness[index[1][j]]);
    }
    const v128_t fx = wasm_i16x8_add(wasm_v128_load(step[0]), above_x);
    const v128_t fy = wasm_i16x8_add(wasm_v128_load(step[1]), above_y);
    const v128_t fz = wasm_i16x8_add(wasm_v128_load(step[2]), above_z);
    store_triples(lab + 3 * x, wasm_v128_load(lightness), chroma_axis(wasm_i16x8_sub(fx, fy), 500),
                  chroma_axis(wasm_i16x8_sub(fy, fz), 200));
  }
  nv21_to_color_lab_row_c(luma + x, vu + x, color + 3 * x, lab + 3 * x, width - x);
}

}  // namespace

void init_yuv_lab_kernels_simd128(YuvLabKernels* k) {
  k->nv21_to_color_lab_row = nv21_to_color_lab_row_simd128;
}

}  // namespace sty::color
