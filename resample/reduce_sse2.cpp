#include <emmintrin.h>

#include "resample/reduce.h"

namespace sty::resample {
namespace {

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The vector loads end at the last sample read, so they stay inside what the scalar loop reads
// plus the odd sample after it, which a full row always has.
void shrink_row_sse2(const uint8_t* src, uint8_t* dst, int32_t count) {
  const __m128i even = _mm_set1_epi16(0x00FF);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_and_si128(load(src + 2 * i), even);
    const __m128i b = _mm_and_si128(load(src + 2 * i + 16), even);
    store(dst + i, _mm_packus_epi16(a, b));
  }
  shrink_row_c(src + 2 * i, dst + i, count - i);
}

// A 32-bit lane holds two pairs; the even one, sign-extended, survives the saturating pack intact.
void shrink_pairs_row_sse2(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_srai_epi32(_mm_slli_epi32(load(src + 4 * i), 16), 16);
    const __m128i b = _mm_srai_epi32(_mm_slli_epi32(load(src + 4 * i + 16), 16), 16);
    store(dst + 2 * i, _mm_packs_epi32(a, b));
  }
  shrink_pairs_row_c(src + 4 * i, dst + 2 * i, count - i);
}

}  // namespace

void init_reduce_kernels_sse2(ReduceKernels* k) {
  k->shrink_row = shrink_row_sse2;
  k->shrink_pairs_row = shrink_pairs_row_sse2;
}

}  // namespace sty::resample
