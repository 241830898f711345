// WebAssembly SIMD128 kernels of the trapped-ball fill: sixteen bytes, or four summed-area words, a
// step.
#include <wasm_simd128.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

inline v128_t load(const void* p) { return wasm_v128_load(p); }

// 0 or 1 per window of four: the wrapping 32-bit sums compared for equality.
inline v128_t clear4(const uint32_t* top, const uint32_t* bottom, int32_t side) {
  const v128_t sum =
      wasm_i32x4_sub(wasm_i32x4_add(load(bottom + side), load(top)), load(top + side));
  return wasm_u32x4_shr(wasm_i32x4_eq(sum, load(bottom)), 31);
}

// All ones on an unlabelled pixel whose left and upper neighbours are unlabelled too.
inline v128_t free4(const int32_t* labels, const int32_t* above) {
  const v128_t any = wasm_v128_or(wasm_v128_or(load(labels), load(labels - 1)), load(above));
  return wasm_i32x4_eq(any, wasm_i32x4_splat(0));
}

// Sixteen 32-bit masks (all ones or zero) as sixteen byte masks.
inline v128_t bytes_of_masks(v128_t a, v128_t b, v128_t c, v128_t d) {
  return wasm_i8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(a, b), wasm_i16x8_narrow_i32x4(c, d));
}

void block_mask_row_simd128(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                            uint8_t* out, int32_t count) {
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const v128_t free = bytes_of_masks(
        free4(labels + k, above + k), free4(labels + k + 4, above + k + 4),
        free4(labels + k + 8, above + k + 8), free4(labels + k + 12, above + k + 12));
    const v128_t edge = wasm_i8x16_eq(load(edges + k), wasm_i8x16_splat(-1));
    const v128_t blocked = wasm_v128_or(edge, wasm_v128_not(free));
    wasm_v128_store(out + k, wasm_v128_and(blocked, wasm_i8x16_splat(1)));
  }
  block_mask_row_c(edges + k, labels + k, above + k, out + k, count - k);
}

void integral_row_simd128(const uint8_t* mask, const uint32_t* above, uint32_t* out,
                          int32_t width) {
  const v128_t zero = wasm_i32x4_splat(0);
  v128_t carry = zero;  // the row sum so far in every lane
  // Inclusive prefix sums of four words in two shifted adds, on top of the row sum so far.
  const auto step4 = [&](v128_t v, int32_t x) {
    v = wasm_i32x4_add(v, wasm_i32x4_shuffle(zero, v, 3, 4, 5, 6));
    v = wasm_i32x4_add(v, wasm_i32x4_shuffle(zero, v, 2, 3, 4, 5));
    v = wasm_i32x4_add(v, carry);
    carry = wasm_i32x4_shuffle(v, v, 3, 3, 3, 3);
    wasm_v128_store(out + x, wasm_i32x4_add(v, load(above + x)));
  };
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const v128_t bytes = load(mask + x);
    const v128_t low = wasm_u16x8_extend_low_u8x16(bytes);
    const v128_t high = wasm_u16x8_extend_high_u8x16(bytes);
    step4(wasm_u32x4_extend_low_u16x8(low), x);
    step4(wasm_u32x4_extend_high_u16x8(low), x + 4);
    step4(wasm_u32x4_extend_low_u16x8(high), x + 8);
    step4(wasm_u32x4_extend_high_u16x8(high), x + 12);
  }
  uint32_t row_sum = wasm_u32x4_extract_lane(carry, 0);
  for (; x < width; ++x) {
    row_sum += mask[x];
    out[x] = above[x] + row_sum;
  }
}

void clear_windows_row_simd128(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                               int32_t count, int32_t side) {
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const v128_t words = wasm_u16x8_narrow_i32x4(clear4(top + k, bottom + k, side),
                                                 clear4(top + k + 4, bottom + k + 4, side));
    wasm_v128_store64_lane(out + k, wasm_u8x16_narrow_i16x8(words, words), 0);
  }
  clear_windows_row_c(top + k, bottom + k, out + k, count - k, side);
}

void or_ahead_row_simd128(uint8_t* row, int32_t width, int32_t distance) {
  // Both loads of a step come before its store, and later steps read only bytes past it.
  int32_t x = 0;
  for (; x + 16 <= width - distance; x += 16) {
    wasm_v128_store(row + x, wasm_v128_or(load(row + x), load(row + x + distance)));
  }
  for (; x < width - distance; ++x) row[x] |= row[x + distance];
}

void or_row_simd128(uint8_t* dst, const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16)
    wasm_v128_store(dst + x, wasm_v128_or(load(dst + x), load(src + x)));
  or_row_c(dst + x, src + x, width - x);
}

int32_t find_seed_simd128(const uint8_t* ball, const int32_t* labels, int32_t count) {
  const v128_t zero = wasm_i32x4_splat(0);
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const v128_t covered = wasm_i8x16_ne(load(ball + k), zero);
    if (!wasm_v128_any_true(covered)) continue;
    const v128_t unlabelled = bytes_of_masks(
        wasm_i32x4_eq(load(labels + k), zero), wasm_i32x4_eq(load(labels + k + 4), zero),
        wasm_i32x4_eq(load(labels + k + 8), zero), wasm_i32x4_eq(load(labels + k + 12), zero));
    const uint32_t seeds = wasm_i8x16_bitmask(wasm_v128_and(covered, unlabelled));
    if (seeds != 0) return k + __builtin_ctz(seeds);
  }
  return k + find_seed_c(ball + k, labels + k, count - k);
}

}  // namespace

void init_ball_fill_kernels_simd128(BallFillKernels* k) {
  k->block_mask_row = block_mask_row_simd128;
  k->integral_row = integral_row_simd128;
  k->clear_windows_row = clear_windows_row_simd128;
  k->or_ahead_row = or_ahead_row_simd128;
  k->or_row = or_row_simd128;
  k->find_seed = find_seed_simd128;
}

}  // namespace sty::segment
