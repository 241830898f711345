// SSE2 kernels of the trapped-ball fill: sixteen bytes, or four summed-area words, a step.
#include <emmintrin.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 0 or 1 per window of four: the wrapping 32-bit sums compared for equality.
inline __m128i clear4(const uint32_t* top, const uint32_t* bottom, int32_t side) {
  const __m128i sum = _mm_sub_epi32(_mm_add_epi32(load(bottom + side), load(top)), load(top + side));
  return _mm_srli_epi32(_mm_cmpeq_epi32(sum, load(bottom)), 31);
}

}  // namespace

void clear_windows_row_sse2(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                            int32_t count, int32_t side) {
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    // Lanes hold 0 or 1: the saturating packs keep them.
    const __m128i low = _mm_packs_epi32(clear4(top + k, bottom + k, side),
                                        clear4(top + k + 4, bottom + k + 4, side));
    const __m128i high = _mm_packs_epi32(clear4(top + k + 8, bottom + k + 8, side),
                                         clear4(top + k + 12, bottom + k + 12, side));
    store(out + k, _mm_packus_epi16(low, high));
  }
  clear_windows_row_c(top + k, bottom + k, out + k, count - k, side);
}

void or_ahead_row_sse2(uint8_t* row, int32_t width, int32_t distance) {
  // Both loads of a step come before its store, and later steps read only bytes past it.
  int32_t x = 0;
  for (; x + 16 <= width - distance; x += 16) {
    store(row + x, _mm_or_si128(load(row + x), load(row + x + distance)));
  }
  for (; x < width - distance; ++x) row[x] |= row[x + distance];
}

void or_row_sse2(uint8_t* dst, const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) store(dst + x, _mm_or_si128(load(dst + x), load(src + x)));
  or_row_c(dst + x, src + x, width - x);
}

}  // namespace sty::segment
