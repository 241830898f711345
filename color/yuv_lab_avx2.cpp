// AVX2 fused NV21 -> colour -> Lab row: eight pixels in 32-bit lanes, the Lab steps gathered.
#include <immintrin.h>

#include "color/yuv_lab.h"

namespace sty::color {
namespace {

inline __m256i clamp_byte(__m256i v) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Rounded sum (sum + 512) of the weights (w0, w1, w2) over the pixels' bytes: c0 and c1 ride in
// the 16-bit halves of one lane, c2 beside a constant 1 that carries the rounding term.
inline __m256i rounded_sum(__m256i c01, __m256i c2one, int16_t w0, int16_t w1, int16_t w2) {
  const __m256i first = _mm256_madd_epi16(c01, _mm256_set1_epi32((w1 << 16) | w0));
  const __m256i second = _mm256_madd_epi16(c2one, _mm256_set1_epi32((512 << 16) | w2));
  return _mm256_add_epi32(first, second);
}

// f of a rounded sum s + 512: the table at (s + 512) >> 10, less 1 when the index is 2 and the sum
// is above the linear limit, i.e. s + 512 in 2825 ... 3071 (the compare masks are -1).
inline __m256i companded(__m256i rounded, const int32_t* table) {
  const __m256i f = _mm256_i32gather_epi32(table, _mm256_srai_epi32(rounded, 10), 4);
  const __m256i above = _mm256_and_si256(_mm256_cmpgt_epi32(rounded, _mm256_set1_epi32(2824)),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(3072), rounded));
  return _mm256_add_epi32(f, above);
}

// Bytes 0 ... 2 of each 32-bit lane, four pixels a 128-bit half, into 24 packed bytes. The second
// store writes 4 bytes past the 24 that the next pixels overwrite.
inline void store_pixels(uint8_t* dst, __m256i packed) {
  const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                         0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i tight = _mm256_shuffle_epi8(packed, order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(tight));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(tight, 1));
}

inline __m256i pack3(__m256i b0, __m256i b1, __m256i b2) {
  return _mm256_or_si256(b0, _mm256_or_si256(_mm256_slli_epi32(b1, 8), _mm256_slli_epi32(b2, 16)));
}

}  // namespace

void nv21_to_color_lab_row_avx2(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                uint8_t* lab, int32_t width) {
  const LabSteps& steps = lab_steps();
  const __m128i v_of_pixel = _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i u_of_pixel = _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i bias = _mm256_set1_epi32(128);
  int32_t x = 0;
  // Eight pixels a step; the overlapping stores need two more pixels of room in the row.
  for (; x + 10 <= width; x += 8) {
    const __m256i yp = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x)));
    const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vu + x));
    const __m256i v = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, v_of_pixel)), bias);
    const __m256i u = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, u_of_pixel)), bias);
    // Chroma terms within +-29000: the 32-bit products and arithmetic shifts match the reference.
    const __m256i c0 = clamp_byte(
        _mm256_add_epi32(yp, _mm256_srai_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(227)), 7)));
    const __m256i vu_term = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(92)),
                                             _mm256_mullo_epi32(u, _mm256_set1_epi32(44)));
    const __m256i c1 = clamp_byte(_mm256_sub_epi32(
        _mm256_sub_epi32(yp, _mm256_srai_epi32(vu_term, 7)), _mm256_set1_epi32(1)));
    const __m256i c2 = clamp_byte(
        _mm256_add_epi32(yp, _mm256_srai_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(180)), 7)));
    store_pixels(color + 3 * x, pack3(c0, c1, c2));

    const __m256i c01 = _mm256_or_si256(c0, _mm256_slli_epi32(c1, 16));
    const __m256i c2one = _mm256_or_si256(c2, _mm256_set1_epi32(1 << 16));
    const __m256i sx = rounded_sum(c01, c2one, 444, 385, 194);
    const __m256i sy = rounded_sum(c01, c2one, 218, 732, 74);
    const __m256i sz = rounded_sum(c01, c2one, 18, 112, 894);
    const __m256i fx = companded(sx, steps.companded);
    const __m256i fy = companded(sy, steps.companded);
    const __m256i fz = companded(sz, steps.companded);
    const __m256i l = _mm256_i32gather_epi32(steps.lightness, _mm256_srai_epi32(sy, 10), 4);
    const __m256i round = _mm256_set1_epi32(512);
    const __m256i a = clamp_byte(_mm256_add_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(fx, fy),
                                                              _mm256_set1_epi32(500)),
                                           round),
                          10),
        bias));
    const __m256i b = clamp_byte(_mm256_add_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(fy, fz),
                                                              _mm256_set1_epi32(200)),
                                           round),
                          10),
        bias));
    store_pixels(lab + 3 * x, pack3(l, a, b));
  }
  nv21_to_color_lab_row_c(luma + x, vu + x, color + 3 * x, lab + 3 * x, width - x);
}

}  // namespace sty::color
