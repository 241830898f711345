// WebAssembly SIMD128 point sampling of every other sample or pair.
#include <wasm_simd128.h>

#include "resample/reduce.h"

namespace sty::resample {
namespace {

// The loads read the odd sample after the last one taken, which a full row always has.
void shrink_row_simd128(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const v128_t a = wasm_v128_load(src + 2 * i), b = wasm_v128_load(src + 2 * i + 16);
    wasm_v128_store(dst + i, wasm_i8x16_shuffle(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24,
                                                26, 28, 30));
  }
  shrink_row_c(src + 2 * i, dst + i, count - i);
}

void shrink_pairs_row_simd128(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {  // 16 pairs in, the 8 even ones out
    const v128_t a = wasm_v128_load(src + 4 * i), b = wasm_v128_load(src + 4 * i + 16);
    wasm_v128_store(dst + 2 * i, wasm_i16x8_shuffle(a, b, 0, 2, 4, 6, 8, 10, 12, 14));
  }
  shrink_pairs_row_c(src + 4 * i, dst + 2 * i, count - i);
}

}  // namespace

void init_reduce_kernels_simd128(ReduceKernels* k) {
  k->shrink_row = shrink_row_simd128;
  k->shrink_pairs_row = shrink_pairs_row_simd128;
}

}  // namespace sty::resample
