// WebAssembly SIMD128 row kernels of the edge overlay; the row ends go through the same scalar
// arithmetic.
#include <wasm_simd128.h>

#include "edges/darken.h"

namespace sty::edges {
namespace {

// (72 (a + c) + 111 b) >> 8 for 8 pixels widened to 16 bits (at most 65025 before the shift).
inline v128_t smooth8(v128_t a, v128_t b, v128_t c) {
  const v128_t outer = wasm_i16x8_mul(wasm_i16x8_add(a, c), wasm_i16x8_splat(72));
  return wasm_u16x8_shr(wasm_i16x8_add(outer, wasm_i16x8_mul(b, wasm_i16x8_splat(111))), 8);
}

inline v128_t smooth16(v128_t a, v128_t b, v128_t c) {
  const v128_t lo = smooth8(wasm_u16x8_extend_low_u8x16(a), wasm_u16x8_extend_low_u8x16(b),
                            wasm_u16x8_extend_low_u8x16(c));
  const v128_t hi = smooth8(wasm_u16x8_extend_high_u8x16(a), wasm_u16x8_extend_high_u8x16(b),
                            wasm_u16x8_extend_high_u8x16(c));
  return wasm_u8x16_narrow_i16x8(lo, hi);  // every lane is at most 254: no saturation
}

inline v128_t load(const uint8_t* p) { return wasm_v128_load(p); }

void smooth_row_simd128(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) {
    wasm_v128_store(dst + x, smooth16(load(src + x - 1), load(src + x), load(src + x + 1)));
  }
  for (; x <= width - 2; ++x) dst[x] = smooth3(src[x - 1], src[x], src[x + 1]);
}

void smooth_columns_simd128(const uint8_t* upper, uint8_t* row, const uint8_t* lower,
                            int32_t width) {
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) {
    wasm_v128_store(row + x, smooth16(load(upper + x), load(row + x), load(lower + x)));
  }
  for (; x <= width - 2; ++x) row[x] = smooth3(upper[x], row[x], lower[x]);
}

// Largest of the 16 bytes.
inline uint8_t max_lane(v128_t v) {
  v = wasm_u8x16_max(
      v, wasm_i8x16_shuffle(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  v = wasm_u8x16_max(v, wasm_i8x16_shuffle(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3));
  v = wasm_u8x16_max(v, wasm_i8x16_shuffle(v, v, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1));
  v = wasm_u8x16_max(v, wasm_i8x16_shuffle(v, v, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0));
  return wasm_u8x16_extract_lane(v, 0);
}

uint8_t strength_row_simd128(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                             uint8_t* strength, int32_t width) {
  if (width < 5) return strength_row_c(upper, row, lower, strength, width);
  strength[0] = strength[1] = 0;
  strength[width - 2] = strength[width - 1] = 0;
  v128_t strongest = wasm_i8x16_splat(0);
  int32_t x = 2;
  for (; x + 18 <= width; x += 16) {
    const v128_t c = load(row + x);
    const v128_t vertical = wasm_u8x16_max(wasm_u8x16_sub_sat(c, load(upper + x)),
                                           wasm_u8x16_sub_sat(c, load(lower + x)));
    const v128_t horizontal = wasm_u8x16_max(wasm_u8x16_sub_sat(c, load(row + x - 1)),
                                             wasm_u8x16_sub_sat(c, load(row + x + 1)));
    const v128_t drop = wasm_u8x16_max(vertical, horizontal);
    wasm_v128_store(strength + x, drop);
    strongest = wasm_u8x16_max(strongest, drop);
  }
  uint8_t result = max_lane(strongest);
  for (; x <= width - 3; ++x) {
    const uint8_t drop = drop_to_neighbours(row[x], upper[x], lower[x], row[x - 1], row[x + 1]);
    strength[x] = drop;
    if (drop > result) result = drop;
  }
  return result;
}

// The weight lookup as swizzles of 16-entry tables: a swizzle answers 0 for an index of 16 or more,
// and strength - 16 j (mod 256) lies inside table j exactly for the strengths that belong to it.
// Only tables up to strongest are needed.
void darken_row_simd128(uint8_t* out, const uint8_t* strength, const uint8_t* weight,
                        uint8_t strongest, int32_t width) {
  const int32_t tables = (strongest >> 4) + 1;
  v128_t table[16];
  for (int32_t j = 0; j < tables; ++j) table[j] = load(weight + 16 * j);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const v128_t s = load(strength + x);
    v128_t w = wasm_i8x16_swizzle(table[0], s);
    for (int32_t j = 1; j < tables; ++j) {
      const v128_t index = wasm_i8x16_sub(s, wasm_i8x16_splat(static_cast<int8_t>(16 * j)));
      w = wasm_v128_or(w, wasm_i8x16_swizzle(table[j], index));
    }
    const v128_t o = load(out + x);
    const v128_t lo = wasm_u16x8_shr(wasm_u16x8_extmul_low_u8x16(o, w), 8);
    const v128_t hi = wasm_u16x8_shr(wasm_u16x8_extmul_high_u8x16(o, w), 8);
    wasm_v128_store(out + x, wasm_u8x16_narrow_i16x8(lo, hi));  // each at most 254
  }
  darken_row_c(out + x, strength + x, weight, strongest, width - x);
}

}  // namespace

void init_edge_kernels_simd128(EdgeKernels* k) {
  k->smooth_row = smooth_row_simd128;
  k->smooth_columns = smooth_columns_simd128;
  k->strength_row = strength_row_simd128;
  k->darken_row = darken_row_simd128;
}

}  // namespace sty::edges
