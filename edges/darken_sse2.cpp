// SSE2 row kernels of the edge overlay; the row ends go through the same scalar arithmetic.
#include <emmintrin.h>

#include "edges/darken.h"

namespace sty::edges {
namespace {

// smooth3 of 16 pixels in unsigned 16-bit lanes (at most 65025 before the shift).
inline __m128i smooth16(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w_outer = _mm_set1_epi16(72);
  const __m128i w_centre = _mm_set1_epi16(111);
  const auto half = [&](__m128i a16, __m128i b16, __m128i c16) {
    const __m128i outer = _mm_mullo_epi16(_mm_add_epi16(a16, c16), w_outer);
    return _mm_srli_epi16(_mm_add_epi16(outer, _mm_mullo_epi16(b16, w_centre)), 8);
  };
  const __m128i lo =
      half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
  const __m128i hi =
      half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void smooth_row_sse2(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) {
    store(dst + x, smooth16(load(src + x - 1), load(src + x), load(src + x + 1)));
  }
  for (; x <= width - 2; ++x) dst[x] = smooth3(src[x - 1], src[x], src[x + 1]);
}

void smooth_columns_sse2(const uint8_t* upper, uint8_t* row, const uint8_t* lower, int32_t width) {
  int32_t x = 1;
  for (; x + 17 <= width; x += 16) {
    store(row + x, smooth16(load(upper + x), load(row + x), load(lower + x)));
  }
  for (; x <= width - 2; ++x) row[x] = smooth3(upper[x], row[x], lower[x]);
}

uint8_t strength_row_sse2(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                          uint8_t* strength, int32_t width) {
  if (width < 5) return strength_row_c(upper, row, lower, strength, width);
  strength[0] = strength[1] = 0;
  strength[width - 2] = strength[width - 1] = 0;
  __m128i strongest = _mm_setzero_si128();
  int32_t x = 2;
  for (; x + 18 <= width; x += 16) {
    const __m128i c = load(row + x);
    const __m128i vertical =
        _mm_max_epu8(_mm_subs_epu8(c, load(upper + x)), _mm_subs_epu8(c, load(lower + x)));
    const __m128i horizontal =
        _mm_max_epu8(_mm_subs_epu8(c, load(row + x - 1)), _mm_subs_epu8(c, load(row + x + 1)));
    const __m128i drop = _mm_max_epu8(vertical, horizontal);
    store(strength + x, drop);
    strongest = _mm_max_epu8(strongest, drop);
  }
  strongest = _mm_max_epu8(strongest, _mm_srli_si128(strongest, 8));
  strongest = _mm_max_epu8(strongest, _mm_srli_si128(strongest, 4));
  strongest = _mm_max_epu8(strongest, _mm_srli_si128(strongest, 2));
  strongest = _mm_max_epu8(strongest, _mm_srli_si128(strongest, 1));
  uint8_t result = static_cast<uint8_t>(_mm_cvtsi128_si32(strongest));
  for (; x <= width - 3; ++x) {
    const uint8_t drop = drop_to_neighbours(row[x], upper[x], lower[x], row[x - 1], row[x + 1]);
    strength[x] = drop;
    if (drop > result) result = drop;
  }
  return result;
}

}  // namespace

void init_edge_kernels_sse2(EdgeKernels* k) {
  k->smooth_row = smooth_row_sse2;
  k->smooth_columns = smooth_columns_sse2;
  k->strength_row = strength_row_sse2;
}

}  // namespace sty::edges
