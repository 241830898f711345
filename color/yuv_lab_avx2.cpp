// AVX2 fused NV21 -> colour -> Lab row: sixteen pixels a step, the colour and the final Lab steps
// in 16-bit lanes, the weighted sums and the gathered companding in 32-bit lanes.
#include <immintrin.h>

#include "color/yuv_lab.h"

namespace sty::color {
namespace {

// pshufb masks that interleave three 16-byte planes into 48 bytes: mask[k][p] places plane p's
// bytes in output block k (0x80 leaves a byte to the other planes).
struct InterleaveMasks {
  uint8_t mask[3][3][16];
};

constexpr InterleaveMasks make_interleave_masks() {
  InterleaveMasks m{};
  for (int k = 0; k < 3; ++k) {
    for (int p = 0; p < 3; ++p) {
      for (int j = 0; j < 16; ++j) {
        const int out = 16 * k + j;
        m.mask[k][p][j] = static_cast<uint8_t>(out % 3 == p ? out / 3 : 0x80);
      }
    }
  }
  return m;
}

constexpr InterleaveMasks kInterleave = make_interleave_masks();

inline __m128i mask(int k, int p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kInterleave.mask[k][p]));
}

// Sixteen pixels of three 16-bit planes, saturated to bytes, as 48 packed bytes.
inline void store_pixels(uint8_t* dst, __m256i p0, __m256i p1, __m256i p2) {
  const __m128i b0 = _mm_packus_epi16(_mm256_castsi256_si128(p0), _mm256_extracti128_si256(p0, 1));
  const __m128i b1 = _mm_packus_epi16(_mm256_castsi256_si128(p1), _mm256_extracti128_si256(p1, 1));
  const __m128i b2 = _mm_packus_epi16(_mm256_castsi256_si128(p2), _mm256_extracti128_si256(p2, 1));
  for (int k = 0; k < 3; ++k) {
    const __m128i block = _mm_or_si128(
        _mm_shuffle_epi8(b0, mask(k, 0)),
        _mm_or_si128(_mm_shuffle_epi8(b1, mask(k, 1)), _mm_shuffle_epi8(b2, mask(k, 2))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), block);
  }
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

// The lightness step from f alone: the cube-root formula also gives the linear values at the
// indices 0 ... 2 (f 141, 173, 203 and 204 map to 0, 9, 18, 18); packing saturates it to a byte.
inline __m256i lightness(__m256i f) {
  return _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(f, _mm256_set1_epi32(302899)),
                                            _mm256_set1_epi32(42257613)),
                           20);
}

struct Companded {
  __m256i fx, fy, fz, l;
};

// Eight pixels (32-bit lanes) of clamped colour: f of X, Y, Z and the lightness.
inline Companded companded_xyz(__m256i c01, __m256i c2one, const int32_t* table) {
  const __m256i fy = companded(rounded_sum(c01, c2one, 218, 732, 74), table);
  return {companded(rounded_sum(c01, c2one, 444, 385, 194), table), fy,
          companded(rounded_sum(c01, c2one, 18, 112, 894), table), lightness(fy)};
}

void nv21_to_color_lab_row_avx2(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                uint8_t* lab, int32_t width) {
  const int32_t* table = lab_steps().companded;
  const __m128i v_of_pixel = _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
  const __m128i u_of_pixel = _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i max_byte = _mm256_set1_epi16(255);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i yp =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vu + x));
    const __m256i v =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(pairs, v_of_pixel)), bias);
    const __m256i u =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(pairs, u_of_pixel)), bias);
    // Products within -29056 ... 28829 and the colour within -227 ... 480: exact in 16 bits.
    const __m256i t0 = _mm256_srai_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(227)), 7);
    const __m256i t1 =
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(92)),
                                           _mm256_mullo_epi16(u, _mm256_set1_epi16(44))),
                          7);
    const __m256i t2 = _mm256_srai_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(180)), 7);
    const __m256i c0 = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(yp, t0), zero), max_byte);
    const __m256i c1 = _mm256_min_epi16(
        _mm256_max_epi16(_mm256_sub_epi16(_mm256_sub_epi16(yp, t1), one), zero), max_byte);
    const __m256i c2 = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(yp, t2), zero), max_byte);
    store_pixels(color + 3 * x, c0, c1, c2);

    // The unpacks take pixels 0-3 and 8-11 (low) and 4-7 and 12-15 (high); packing the 32-bit
    // results of the two halves restores the pixel order.
    const Companded lo =
        companded_xyz(_mm256_unpacklo_epi16(c0, c1), _mm256_unpacklo_epi16(c2, one), table);
    const Companded hi =
        companded_xyz(_mm256_unpackhi_epi16(c0, c1), _mm256_unpackhi_epi16(c2, one), table);
    const __m256i fx = _mm256_packs_epi32(lo.fx, hi.fx);
    const __m256i fy = _mm256_packs_epi32(lo.fy, hi.fy);
    const __m256i fz = _mm256_packs_epi32(lo.fz, hi.fz);
    // (500 d + 512) >> 10 = (16000 d + 2^14) >> 15 and (200 d + 512) >> 10 = (6400 d + 2^14) >> 15,
    // which mulhrs computes exactly; packing clamps a and b to bytes.
    const __m256i a = _mm256_add_epi16(
        _mm256_mulhrs_epi16(_mm256_sub_epi16(fx, fy), _mm256_set1_epi16(16000)), bias);
    const __m256i b = _mm256_add_epi16(
        _mm256_mulhrs_epi16(_mm256_sub_epi16(fy, fz), _mm256_set1_epi16(6400)), bias);
    store_pixels(lab + 3 * x, _mm256_packs_epi32(lo.l, hi.l), a, b);
  }
  nv21_to_color_lab_row_c(luma + x, vu + x, color + 3 * x, lab + 3 * x, width - x);
}

}  // namespace

void init_yuv_lab_kernels_avx2(YuvLabKernels* k) {
  k->nv21_to_color_lab_row = nv21_to_color_lab_row_avx2;
}

}  // namespace sty::color
