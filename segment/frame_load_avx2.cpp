// AVX2 edge-mask row: thirty-two pixels a step in 8-bit lanes.
#include <immintrin.h>

#include "segment/frame_load.h"

namespace sty::segment {
namespace {

void edge_mask_row_avx2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold) {
  const __m256i floor = _mm256_set1_epi8(static_cast<char>(threshold + 1));
  int32_t x = 1;
  for (; x + 32 <= width - 1; x += 32) {
    const auto load = [](const uint8_t* p) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    };
    const __m256i left = load(row + x - 1), right = load(row + x + 1);
    const __m256i up = load(above + x), down = load(below + x);
    const __m256i across =
        _mm256_or_si256(_mm256_subs_epu8(left, right), _mm256_subs_epu8(right, left));
    const __m256i along = _mm256_or_si256(_mm256_subs_epu8(up, down), _mm256_subs_epu8(down, up));
    const __m256i gradient = _mm256_add_epi8(across, along);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask + x),
                        _mm256_cmpeq_epi8(_mm256_max_epu8(gradient, floor), gradient));
  }
  edge_mask_row_sse2(above + x - 1, row + x - 1, below + x - 1, mask + x - 1, width - x + 1,
                     threshold);
}

}  // namespace

void init_frame_load_kernels_avx2(FrameLoadKernels* k) { k->edge_mask_row = edge_mask_row_avx2; }

}  // namespace sty::segment
