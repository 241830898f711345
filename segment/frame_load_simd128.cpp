// WebAssembly SIMD128 edge-mask row: sixteen pixels a step in 8-bit lanes.
#include <wasm_simd128.h>

#include "segment/frame_load.h"

namespace sty::segment {
namespace {

inline v128_t absolute_difference(v128_t a, v128_t b) {
  return wasm_v128_or(wasm_u8x16_sub_sat(a, b), wasm_u8x16_sub_sat(b, a));
}

void edge_mask_row_simd128(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                           uint8_t* mask, int32_t width, int32_t threshold) {
  const v128_t limit = wasm_i8x16_splat(static_cast<int8_t>(threshold));
  int32_t x = 1;
  for (; x + 16 <= width - 1; x += 16) {
    const v128_t across =
        absolute_difference(wasm_v128_load(row + x - 1), wasm_v128_load(row + x + 1));
    const v128_t along = absolute_difference(wasm_v128_load(above + x), wasm_v128_load(below + x));
    // The sum wraps at 256 like the reference's 8-bit gradient.
    wasm_v128_store(mask + x, wasm_u8x16_gt(wasm_i8x16_add(across, along), limit));
  }
  edge_mask_row_c(above + x - 1, row + x - 1, below + x - 1, mask + x - 1, width - x + 1,
                  threshold);
}

}  // namespace

void init_frame_load_kernels_simd128(FrameLoadKernels* k) {
  k->edge_mask_row = edge_mask_row_simd128;
}

}  // namespace sty::segment
