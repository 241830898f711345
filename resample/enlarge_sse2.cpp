#include <emmintrin.h>

#include "resample/enlarge.h"

namespace sty::resample {
namespace {

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// half_blend of 16 bytes: SSE2 has no byte shift, so shift 16-bit lanes and drop the bit that
// crossed over from the neighbouring byte.
inline __m128i half_blend16(__m128i a, __m128i b) {
  const __m128i low7 = _mm_set1_epi8(0x7F);
  return _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(a, 1), low7),
                      _mm_and_si128(_mm_srli_epi16(b, 1), low7));
}

void enlarge_row_sse2(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 17 <= count; i += 16) {
    const __m128i a = load(in + i);
    const __m128i half = half_blend16(a, load(in + i + 1));
    store(out + 2 * i, _mm_unpacklo_epi8(a, half));
    store(out + 2 * i + 16, _mm_unpackhi_epi8(a, half));
  }
  enlarge_row_c(in + i, out + 2 * i, count - i);
}

void enlarge_pairs_row_sse2(const uint8_t* in, uint8_t* out, int32_t count) {
  int32_t i = 0;
  for (; i + 9 <= count; i += 8) {
    const __m128i a = load(in + 2 * i);
    const __m128i half = half_blend16(a, load(in + 2 * i + 2));
    store(out + 4 * i, _mm_unpacklo_epi16(a, half));
    store(out + 4 * i + 16, _mm_unpackhi_epi16(a, half));
  }
  enlarge_pairs_row_c(in + 2 * i, out + 4 * i, count - i);
}

void half_blend_row_sse2(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                         ptrdiff_t bytes) {
  ptrdiff_t c = 0;
  for (; c + 16 <= bytes; c += 16) store(out + c, half_blend16(load(upper + c), load(lower + c)));
  half_blend_row_c(upper + c, lower + c, out + c, bytes - c);
}

}  // namespace

void init_enlarge_kernels_sse2(EnlargeKernels* k) {
  k->enlarge_row = enlarge_row_sse2;
  k->enlarge_pairs_row = enlarge_pairs_row_sse2;
  k->half_blend_row = half_blend_row_sse2;
}

}  // namespace sty::resample
