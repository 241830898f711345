// SSE2 edge-mask row: sixteen pixels a step in 8-bit lanes.
#include <emmintrin.h>

#include "segment/frame_load.h"

namespace sty::segment {
namespace {}  // namespace

void edge_mask_row_sse2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                        uint8_t* mask, int32_t width, int32_t threshold) {
  const __m128i floor = _mm_set1_epi8(static_cast<char>(threshold + 1));
  int32_t x = 1;
  for (; x + 16 <= width - 1; x += 16) {
    const auto load = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i left = load(row + x - 1), right = load(row + x + 1);
    const __m128i up = load(above + x), down = load(below + x);
    const __m128i across = _mm_or_si128(_mm_subs_epu8(left, right), _mm_subs_epu8(right, left));
    const __m128i along = _mm_or_si128(_mm_subs_epu8(up, down), _mm_subs_epu8(down, up));
    const __m128i gradient = _mm_add_epi8(across, along);
    // gradient > threshold exactly when max(gradient, threshold + 1) is the gradient itself.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + x),
                     _mm_cmpeq_epi8(_mm_max_epu8(gradient, floor), gradient));
  }
  edge_mask_row_c(above + x - 1, row + x - 1, below + x - 1, mask + x - 1, width - x + 1,
                  threshold);
}

void init_frame_load_kernels_sse2(FrameLoadKernels* k) { k->edge_mask_row = edge_mask_row_sse2; }

}  // namespace sty::segment
