// AVX2 kernels of the trapped-ball fill: thirty-two bytes, or eight summed-area words, a step.
#include <immintrin.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

inline __m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Packs four vectors of eight 32-bit lanes, each 0 or all ones, into 32 bytes in pixel order. The
// in-lane packs interleave the 128-bit halves; one permutation restores the order.
inline __m256i pack_words(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// All ones per window of eight that is clear: the wrapping 32-bit sums compared for equality.
inline __m256i clear8(const uint32_t* top, const uint32_t* bottom, int32_t side) {
  const __m256i sum =
      _mm256_sub_epi32(_mm256_add_epi32(load(bottom + side), load(top)), load(top + side));
  return _mm256_cmpeq_epi32(sum, load(bottom));
}

void block_mask_row_avx2(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                         uint8_t* out, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  // All ones on an unlabelled pixel whose left and upper neighbours are unlabelled too.
  const auto free8 = [&](int32_t k) {
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(load(labels + k), load(labels + k - 1)), load(above + k));
    return _mm256_cmpeq_epi32(any, zero);
  };
  int32_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i free = pack_words(free8(k), free8(k + 8), free8(k + 16), free8(k + 24));
    const __m256i edge = _mm256_cmpeq_epi8(load(edges + k), _mm256_set1_epi8(-1));
    const __m256i blocked = _mm256_or_si256(edge, _mm256_xor_si256(free, _mm256_set1_epi8(-1)));
    store(out + k, _mm256_and_si256(blocked, _mm256_set1_epi8(1)));
  }
  block_mask_row_sse2(edges + k, labels + k, above + k, out + k, count - k);
}

void clear_windows_row_avx2(const uint32_t* top, const uint32_t* bottom, uint8_t* out,
                            int32_t count, int32_t side) {
  int32_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i clear = pack_words(
        clear8(top + k, bottom + k, side), clear8(top + k + 8, bottom + k + 8, side),
        clear8(top + k + 16, bottom + k + 16, side), clear8(top + k + 24, bottom + k + 24, side));
    store(out + k, _mm256_and_si256(clear, _mm256_set1_epi8(1)));
  }
  clear_windows_row_sse2(top + k, bottom + k, out + k, count - k, side);
}

void or_ahead_row_avx2(uint8_t* row, int32_t width, int32_t distance) {
  // Both loads of a step come before its store, and later steps read only bytes past it.
  int32_t x = 0;
  for (; x + 32 <= width - distance; x += 32) {
    store(row + x, _mm256_or_si256(load(row + x), load(row + x + distance)));
  }
  for (; x < width - distance; ++x) row[x] |= row[x + distance];
}

void or_row_avx2(uint8_t* dst, const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) store(dst + x, _mm256_or_si256(load(dst + x), load(src + x)));
  or_row_sse2(dst + x, src + x, width - x);
}

}  // namespace

void init_ball_fill_kernels_avx2(BallFillKernels* k) {
  k->block_mask_row = block_mask_row_avx2;
  k->clear_windows_row = clear_windows_row_avx2;
  k->or_ahead_row = or_ahead_row_avx2;
  k->or_row = or_row_avx2;
}

}  // namespace sty::segment
