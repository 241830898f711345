#include <emmintrin.h>

#include "resample/chroma_layout.h"

namespace sty::resample {
namespace {

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void interleave_sse2(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs) {
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const __m128i vv = load(v + i);
    const __m128i uu = load(u + i);
    store(vu + 2 * i, _mm_unpacklo_epi8(vv, uu));
    store(vu + 2 * i + 16, _mm_unpackhi_epi8(vv, uu));
  }
  interleave_c(u + i, v + i, vu + 2 * i, pairs - i);
}

void deinterleave_sse2(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  int32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const __m128i a = load(vu + 2 * i);
    const __m128i b = load(vu + 2 * i + 16);
    store(v + i, _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes)));
    store(u + i, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
  }
  deinterleave_c(vu + 2 * i, u + i, v + i, pairs - i);
}

}  // namespace

void init_chroma_layout_kernels_sse2(ChromaLayoutKernels* k) {
  k->interleave = interleave_sse2;
  k->deinterleave = deinterleave_sse2;
}

}  // namespace sty::resample
