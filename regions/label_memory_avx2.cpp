// AVX2 label carrying: thirty-two pixels a step, their bytes sorted into channels with in-lane
// shuffles (lane 0 holds pixels 0 ... 15, lane 1 pixels 16 ... 31).
#include <immintrin.h>

#include "regions/label_memory.h"

namespace sty::regions {
namespace {

struct ByteTable {
  alignas(16) int8_t bytes[16];
};

// Channel channel of pixels 0 ... 15 from the 16-byte block block of their 48 bytes; -128 (a zero
// byte) where the pixel's byte lies in another block.
constexpr ByteTable channel_pick(int channel, int block) {
  ByteTable t{};
  for (int i = 0; i < 16; ++i) {
    const int source = 3 * i + channel - 16 * block;
    t.bytes[i] = static_cast<int8_t>(source >= 0 && source < 16 ? source : -128);
  }
  return t;
}

// d * d for d = 0 ... 9, and 100 from 10 on: a byte difference of 10 already fails the threshold.
constexpr ByteTable kCappedSquares = {
    {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 100, 100, 100, 100, 100}};

inline __m256i broadcast(const ByteTable& t) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.bytes)));
}

inline __m256i load_lanes(const uint8_t* low, const uint8_t* high) {
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
  const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}

// Eight labels: carried where keep8 is set, elsewhere 0 (kClear) or unchanged.
template <bool kClear>
inline void select4x8(const int32_t* prev_labels, int32_t* labels, __m128i keep8) {
  const __m256i keep = _mm256_cvtepi8_epi32(keep8);
  const __m256i carried = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev_labels));
  __m256i result;
  if constexpr (kClear) {
    result = _mm256_and_si256(carried, keep);
  } else {
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(labels));
    result = _mm256_blendv_epi8(old, carried, keep);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(labels), result);
}

template <bool kClear>
void carry_rows(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                int32_t* labels, int32_t count) {
  const __m256i squares = broadcast(kCappedSquares);
  const __m256i cap = _mm256_set1_epi8(10);
  const __m256i threshold = _mm256_set1_epi8(99);
  const __m256i pick[3][3] = {
      {broadcast(channel_pick(0, 0)), broadcast(channel_pick(0, 1)), broadcast(channel_pick(0, 2))},
      {broadcast(channel_pick(1, 0)), broadcast(channel_pick(1, 1)), broadcast(channel_pick(1, 2))},
      {broadcast(channel_pick(2, 0)), broadcast(channel_pick(2, 1)), broadcast(channel_pick(2, 2))},
  };
  int32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const uint8_t* a = color + 3 * i;
    const uint8_t* b = prev_color + 3 * i;
    // Capped squared differences of every byte, still in pixel order.
    __m256i squared[3];
    for (int block = 0; block < 3; ++block) {
      const __m256i x = load_lanes(a + 16 * block, a + 48 + 16 * block);
      const __m256i y = load_lanes(b + 16 * block, b + 48 + 16 * block);
      const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
      squared[block] = _mm256_shuffle_epi8(squares, _mm256_min_epu8(diff, cap));
    }
    // Saturating sums: at most 255, and only sums above 99 saturate.
    __m256i total = _mm256_setzero_si256();
    for (int channel = 0; channel < 3; ++channel) {
      const __m256i bytes =
          _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(squared[0], pick[channel][0]),
                                          _mm256_shuffle_epi8(squared[1], pick[channel][1])),
                          _mm256_shuffle_epi8(squared[2], pick[channel][2]));
      total = _mm256_adds_epu8(total, bytes);
    }
    const __m256i keep = _mm256_cmpeq_epi8(_mm256_min_epu8(total, threshold), total);
    const __m128i low = _mm256_castsi256_si128(keep);
    const __m128i high = _mm256_extracti128_si256(keep, 1);
    select4x8<kClear>(prev_labels + i, labels + i, low);
    select4x8<kClear>(prev_labels + i + 8, labels + i + 8, _mm_srli_si128(low, 8));
    select4x8<kClear>(prev_labels + i + 16, labels + i + 16, high);
    select4x8<kClear>(prev_labels + i + 24, labels + i + 24, _mm_srli_si128(high, 8));
  }
  const auto tail = kClear ? carry_or_clear_labels_row_c : carry_labels_row_c;
  tail(color + 3 * i, prev_color + 3 * i, prev_labels + i, labels + i, count - i);
}

void carry_labels_row_avx2(const uint8_t* color, const uint8_t* prev_color,
                           const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<false>(color, prev_color, prev_labels, labels, count);
}

void carry_or_clear_labels_row_avx2(const uint8_t* color, const uint8_t* prev_color,
                                    const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<true>(color, prev_color, prev_labels, labels, count);
}

}  // namespace

void init_label_memory_kernels_avx2(LabelMemoryKernels* k) {
  k->carry_labels_row = carry_labels_row_avx2;
  k->carry_or_clear_labels_row = carry_or_clear_labels_row_avx2;
}

}  // namespace sty::regions
