// WebAssembly SIMD128 enlargement rows: each sample, then the truncating half blend with the next.
#include <wasm_simd128.h>

#include "resample/enlarge.h"

namespace sty::resample {
namespace {

inline v128_t half_blend16(v128_t a, v128_t b) {
  return wasm_i8x16_add(wasm_u8x16_shr(a, 1), wasm_u8x16_shr(b, 1));
}

void enlarge_row_simd128(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 17 <= count; i += 16) {
    const v128_t a = wasm_v128_load(in + i);
    const v128_t h = half_blend16(a, wasm_v128_load(in + i + 1));
    wasm_v128_store(out + 2 * i, wasm_i8x16_shuffle(a, h, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                    6, 22, 7, 23));
    wasm_v128_store(out + 2 * i + 16, wasm_i8x16_shuffle(a, h, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                         13, 29, 14, 30, 15, 31));
  }
  enlarge_row_c(in + i, out + 2 * i, count - i);
}

// Pairs move as 16-bit lanes; the blend works on each byte, so V meets only V and U only U.
void enlarge_pairs_row_simd128(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 9 <= count; i += 8) {
    const v128_t a = wasm_v128_load(in + 2 * i);
    const v128_t h = half_blend16(a, wasm_v128_load(in + 2 * i + 2));
    wasm_v128_store(out + 4 * i, wasm_i16x8_shuffle(a, h, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(out + 4 * i + 16, wasm_i16x8_shuffle(a, h, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  enlarge_pairs_row_c(in + 2 * i, out + 4 * i, count - i);
}

void half_blend_row_simd128(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                            ptrdiff_t bytes) {
  ptrdiff_t c = 0;
  for (; c + 16 <= bytes; c += 16) {
    wasm_v128_store(out + c, half_blend16(wasm_v128_load(upper + c), wasm_v128_load(lower + c)));
  }
  half_blend_row_c(upper + c, lower + c, out + c, bytes - c);
}

}  // namespace

void init_enlarge_kernels_simd128(EnlargeKernels* k) {
  k->enlarge_row = enlarge_row_simd128;
  k->enlarge_pairs_row = enlarge_pairs_row_simd128;
  k->half_blend_row = half_blend_row_simd128;
}

}  // namespace sty::resample
