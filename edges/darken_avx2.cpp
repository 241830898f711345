// AVX2 row kernels of the edge overlay: the SSE2 ones on 32 pixels. Unpack and pack both work per
// 128-bit lane, so lane order comes back unchanged.
#include <immintrin.h>

#include "edges/darken.h"

namespace sty::edges {
namespace {

// smooth3 of 32 pixels in unsigned 16-bit lanes (at most 65025 before the shift).
inline __m256i smooth32(__m256i a, __m256i b, __m256i c) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i w_outer = _mm256_set1_epi16(72);
  const __m256i w_centre = _mm256_set1_epi16(111);
  const auto half = [&](__m256i a16, __m256i b16, __m256i c16) {
    const __m256i outer = _mm256_mullo_epi16(_mm256_add_epi16(a16, c16), w_outer);
    return _mm256_srli_epi16(_mm256_add_epi16(outer, _mm256_mullo_epi16(b16, w_centre)), 8);
  };
  const __m256i lo = half(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                          _mm256_unpacklo_epi8(c, zero));
  const __m256i hi = half(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                          _mm256_unpackhi_epi8(c, zero));
  return _mm256_packus_epi16(lo, hi);
}

inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void smooth_row_avx2(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t x = 1;
  for (; x + 33 <= width; x += 32) {
    store(dst + x, smooth32(load(src + x - 1), load(src + x), load(src + x + 1)));
  }
  for (; x <= width - 2; ++x) dst[x] = smooth3(src[x - 1], src[x], src[x + 1]);
}

void smooth_columns_avx2(const uint8_t* upper, uint8_t* row, const uint8_t* lower, int32_t width) {
  int32_t x = 1;
  for (; x + 33 <= width; x += 32) {
    store(row + x, smooth32(load(upper + x), load(row + x), load(lower + x)));
  }
  for (; x <= width - 2; ++x) row[x] = smooth3(upper[x], row[x], lower[x]);
}

uint8_t strength_row_avx2(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                          uint8_t* strength, int32_t width) {
  if (width < 5) return strength_row_c(upper, row, lower, strength, width);
  strength[0] = strength[1] = 0;
  strength[width - 2] = strength[width - 1] = 0;
  __m256i strongest = _mm256_setzero_si256();
  int32_t x = 2;
  for (; x + 34 <= width; x += 32) {
    const __m256i c = load(row + x);
    const __m256i vertical =
        _mm256_max_epu8(_mm256_subs_epu8(c, load(upper + x)), _mm256_subs_epu8(c, load(lower + x)));
    const __m256i horizontal = _mm256_max_epu8(_mm256_subs_epu8(c, load(row + x - 1)),
                                               _mm256_subs_epu8(c, load(row + x + 1)));
    const __m256i drop = _mm256_max_epu8(vertical, horizontal);
    store(strength + x, drop);
    strongest = _mm256_max_epu8(strongest, drop);
  }
  __m128i folded =
      _mm_max_epu8(_mm256_castsi256_si128(strongest), _mm256_extracti128_si256(strongest, 1));
  folded = _mm_max_epu8(folded, _mm_srli_si128(folded, 8));
  folded = _mm_max_epu8(folded, _mm_srli_si128(folded, 4));
  folded = _mm_max_epu8(folded, _mm_srli_si128(folded, 2));
  folded = _mm_max_epu8(folded, _mm_srli_si128(folded, 1));
  uint8_t result = static_cast<uint8_t>(_mm_cvtsi128_si32(folded));
  for (; x <= width - 3; ++x) {
    const uint8_t drop = drop_to_neighbours(row[x], upper[x], lower[x], row[x - 1], row[x + 1]);
    strength[x] = drop;
    if (drop > result) result = drop;
  }
  return result;
}

// The weight lookup as byte shuffles: table j holds weight[16 j ... 16 j + 15] in both lanes and
// answers for the pixels whose strength has high nibble j; only tables up to strongest are needed.
void darken_row_avx2(uint8_t* out, const uint8_t* strength, const uint8_t* weight,
                     uint8_t strongest, int32_t width) {
  const int32_t tables = (strongest >> 4) + 1;
  __m256i table[16];
  for (int32_t j = 0; j < tables; ++j) {
    table[j] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 16 * j)));
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i s = load(strength + x);
    const __m256i low = _mm256_and_si256(s, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(s, 4), nibble);
    __m256i w = _mm256_shuffle_epi8(table[0], low);
    for (int32_t j = 1; j < tables; ++j) {
      const __m256i in_table = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(j)));
      w = _mm256_blendv_epi8(w, _mm256_shuffle_epi8(table[j], low), in_table);
    }
    const __m256i o = load(out + x);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(o, zero), _mm256_unpacklo_epi8(w, zero)), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(o, zero), _mm256_unpackhi_epi8(w, zero)), 8);
    store(out + x, _mm256_packus_epi16(lo, hi));
  }
  darken_row_c(out + x, strength + x, weight, strongest, width - x);
}

}  // namespace

void init_edge_kernels_avx2(EdgeKernels* k) {
  k->smooth_row = smooth_row_avx2;
  k->smooth_columns = smooth_columns_avx2;
  k->strength_row = strength_row_avx2;
  k->darken_row = darken_row_avx2;
}

}  // namespace sty::edges
