// SSE2 kernels of the trapped-ball fill: sixteen bytes, or four summed-area words, a step.
#include <emmintrin.h>

#include "segment/ball_fill.h"

namespace sty::segment {
namespace {

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 0 or 1 per window of four: the wrapping 32-bit sums compared for equality.
inline __m128i clear4(const uint32_t* top, const uint32_t* bottom, int32_t side) {
  const __m128i sum =
      _mm_sub_epi32(_mm_add_epi32(load(bottom + side), load(top)), load(top + side));
  return _mm_srli_epi32(_mm_cmpeq_epi32(sum, load(bottom)), 31);
}

void integral_row_sse2(const uint8_t* mask, const uint32_t* above, uint32_t* out, int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  __m128i carry = zero;  // the row sum so far in every lane
  // Inclusive prefix sums of four words in two shifted adds, on top of the row sum so far.
  const auto step4 = [&](__m128i v, int32_t x) {
    v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi32(v, carry);
    carry = _mm_shuffle_epi32(v, 0xFF);
    store(out + x, _mm_add_epi32(v, load(above + x)));
  };
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i bytes = load(mask + x);
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    step4(_mm_unpacklo_epi16(low, zero), x);
    step4(_mm_unpackhi_epi16(low, zero), x + 4);
    step4(_mm_unpacklo_epi16(high, zero), x + 8);
    step4(_mm_unpackhi_epi16(high, zero), x + 12);
  }
  auto row_sum = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
  for (; x < width; ++x) {
    row_sum += mask[x];
    out[x] = above[x] + row_sum;
  }
}

void or_ahead_row_sse2(uint8_t* row, int32_t width, int32_t distance) {
  // Both loads of a step come before its store, and later steps read only bytes past it.
  int32_t x = 0;
  for (; x + 16 <= width - distance; x += 16) {
    store(row + x, _mm_or_si128(load(row + x), load(row + x + distance)));
  }
  for (; x < width - distance; ++x) row[x] |= row[x + distance];
}

int32_t find_seed_sse2(const uint8_t* ball, const int32_t* labels, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i covered = load(ball + k);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(covered, zero)) == 0xFFFF) continue;
    const __m128i unlabelled =
        _mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(load(labels + k), zero),
                                        _mm_cmpeq_epi32(load(labels + k + 4), zero)),
                        _mm_packs_epi32(_mm_cmpeq_epi32(load(labels + k + 8), zero),
                                        _mm_cmpeq_epi32(load(labels + k + 12), zero)));
    const int seeds =
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(covered, zero), unlabelled));
    if (seeds != 0) return k + __builtin_ctz(static_cast<unsigned>(seeds));
  }
  return k + find_seed_c(ball + k, labels + k, count - k);
}

}  // namespace

void block_mask_row_sse2(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                         uint8_t* out, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  // All ones on an unlabelled pixel whose left and upper neighbours are unlabelled too.
  const auto free4 = [&](int32_t k) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(labels + k), load(labels + k - 1)), load(above + k));
    return _mm_cmpeq_epi32(any, zero);
  };
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i free = _mm_packs_epi16(_mm_packs_epi32(free4(k), free4(k + 4)),
                                         _mm_packs_epi32(free4(k + 8), free4(k + 12)));
    const __m128i edge = _mm_cmpeq_epi8(load(edges + k), _mm_set1_epi8(-1));
    store(out + k, _mm_and_si128(_mm_or_si128(edge, _mm_andnot_si128(free, _mm_set1_epi8(-1))),
                                 _mm_set1_epi8(1)));
  }
  block_mask_row_c(edges + k, labels + k, above + k, out + k, count - k);
}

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

void or_row_sse2(uint8_t* dst, const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) store(dst + x, _mm_or_si128(load(dst + x), load(src + x)));
  or_row_c(dst + x, src + x, width - x);
}

void init_ball_fill_kernels_sse2(BallFillKernels* k) {
  k->block_mask_row = block_mask_row_sse2;
  k->integral_row = integral_row_sse2;
  k->clear_windows_row = clear_windows_row_sse2;
  k->or_ahead_row = or_ahead_row_sse2;
  k->or_row = or_row_sse2;
  k->find_seed = find_seed_sse2;
}

}  // namespace sty::segment
