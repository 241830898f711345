// The steady mode's row kernels compiled with AVX2: the same source as the baseline build.
#include "stylize/steady_rows.h"

namespace sty::steady {
namespace {

int64_t moved_pixels_avx2(const uint8_t* in, const uint8_t* anchor, int32_t width, int32_t rows) {
  return rows::moved_pixels(in, anchor, width, rows);
}
void hold_block_row_avx2(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                         const BlockRow& shown, uint8_t* calm, int32_t width) {
  rows::hold_block_row(in, anchor, painted, shown, calm, width);
}
uint8_t hold_strengths_avx2(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                            size_t count) {
  return rows::hold_strengths(strength, shown, calm, count);
}

}  // namespace

void init_steady_kernels_avx2(SteadyKernels* k) {
  k->moved_pixels = moved_pixels_avx2;
  k->hold_block_row = hold_block_row_avx2;
  k->hold_strengths = hold_strengths_avx2;
}

}  // namespace sty::steady
