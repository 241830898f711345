// WebAssembly SIMD128 label carrying: sixteen pixels a step, split into channels by shuffles.
#include <wasm_simd128.h>

#include "regions/label_memory.h"

namespace sty::regions {
namespace {

// Byte c of each of the 16 three-byte pixels in a0, a1, a2 (48 bytes).
template <int c>
inline v128_t channel(v128_t a0, v128_t a1, v128_t a2) {
  if constexpr (c == 0) {
    const v128_t first =
        wasm_i8x16_shuffle(a0, a1, 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
    return wasm_i8x16_shuffle(first, a2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29);
  } else if constexpr (c == 1) {
    const v128_t first =
        wasm_i8x16_shuffle(a0, a1, 1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
    return wasm_i8x16_shuffle(first, a2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30);
  } else {
    const v128_t first =
        wasm_i8x16_shuffle(a0, a1, 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
    return wasm_i8x16_shuffle(first, a2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31);
  }
}

// A byte difference of 10 already fails the threshold: capping there keeps squares small.
inline v128_t capped_difference(v128_t a, v128_t b) {
  return wasm_u8x16_min(wasm_v128_or(wasm_u8x16_sub_sat(a, b), wasm_u8x16_sub_sat(b, a)),
                        wasm_i8x16_splat(10));
}

// Squares of 8 capped differences widened to 16 bits.
inline v128_t square_low(v128_t d) { return wasm_u16x8_extmul_low_u8x16(d, d); }
inline v128_t square_high(v128_t d) { return wasm_u16x8_extmul_high_u8x16(d, d); }

// Labels carried where the colour hardly changed; elsewhere 0 (kClear) or unchanged.
template <bool kClear>
void carry_rows(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                int32_t* labels, int32_t count) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8_t* a = color + 3 * i;
    const uint8_t* b = prev_color + 3 * i;
    const v128_t a0 = wasm_v128_load(a), a1 = wasm_v128_load(a + 16), a2 = wasm_v128_load(a + 32);
    const v128_t b0 = wasm_v128_load(b), b1 = wasm_v128_load(b + 16), b2 = wasm_v128_load(b + 32);
    const v128_t d0 = capped_difference(channel<0>(a0, a1, a2), channel<0>(b0, b1, b2));
    const v128_t d1 = capped_difference(channel<1>(a0, a1, a2), channel<1>(b0, b1, b2));
    const v128_t d2 = capped_difference(channel<2>(a0, a1, a2), channel<2>(b0, b1, b2));
    // At most 300 in a 16-bit lane.
    const v128_t limit = wasm_i16x8_splat(99);
    const v128_t keep[2] = {
        wasm_u16x8_le(
            wasm_i16x8_add(wasm_i16x8_add(square_low(d0), square_low(d1)), square_low(d2)), limit),
        wasm_u16x8_le(
            wasm_i16x8_add(wasm_i16x8_add(square_high(d0), square_high(d1)), square_high(d2)),
            limit)};
    for (int q = 0; q < 4; ++q) {
      const v128_t select = q % 2 == 0 ? wasm_i32x4_extend_low_i16x8(keep[q / 2])
                                       : wasm_i32x4_extend_high_i16x8(keep[q / 2]);
      int32_t* out = labels + i + 4 * q;
      const v128_t carried = wasm_v128_load(prev_labels + i + 4 * q);
      if constexpr (kClear) {
        wasm_v128_store(out, wasm_v128_and(carried, select));
      } else {
        wasm_v128_store(out, wasm_v128_bitselect(carried, wasm_v128_load(out), select));
      }
    }
  }
  const auto tail = kClear ? carry_or_clear_labels_row_c : carry_labels_row_c;
  tail(color + 3 * i, prev_color + 3 * i, prev_labels + i, labels + i, count - i);
}

void carry_labels_row_simd128(const uint8_t* color, const uint8_t* prev_color,
                              const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<false>(color, prev_color, prev_labels, labels, count);
}

void carry_or_clear_labels_row_simd128(const uint8_t* color, const uint8_t* prev_color,
                                       const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<true>(color, prev_color, prev_labels, labels, count);
}

}  // namespace

void init_label_memory_kernels_simd128(LabelMemoryKernels* k) {
  k->carry_labels_row = carry_labels_row_simd128;
  k->carry_or_clear_labels_row = carry_or_clear_labels_row_simd128;
}

}  // namespace sty::regions
