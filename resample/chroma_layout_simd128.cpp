// WebAssembly SIMD128 conversion between chroma planes and V/U pairs.
#include <wasm_simd128.h>

#include "resample/chroma_layout.h"

namespace sty::resample {
namespace {

void interleave_simd128(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs) {
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const v128_t vs = wasm_v128_load(v + i), us = wasm_v128_load(u + i);
    wasm_v128_store(vu + 2 * i, wasm_i8x16_shuffle(vs, us, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                   6, 22, 7, 23));
    wasm_v128_store(vu + 2 * i + 16, wasm_i8x16_shuffle(vs, us, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                        28, 13, 29, 14, 30, 15, 31));
  }
  interleave_c(u + i, v + i, vu + 2 * i, pairs - i);
}

void deinterleave_simd128(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs) {
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const v128_t a = wasm_v128_load(vu + 2 * i), b = wasm_v128_load(vu + 2 * i + 16);
    wasm_v128_store(
        v + i, wasm_i8x16_shuffle(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
    wasm_v128_store(
        u + i, wasm_i8x16_shuffle(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31));
  }
  deinterleave_c(vu + 2 * i, u + i, v + i, pairs - i);
}

}  // namespace

void init_chroma_layout_kernels_simd128(ChromaLayoutKernels* k) {
  k->interleave = interleave_simd128;
  k->deinterleave = deinterleave_simd128;
}

}  // namespace sty::resample
