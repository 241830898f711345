// AVX2 runs of equal labels: sixteen labels compared with the run's label a step, and the bytes of
// the pixels that continue the run shuffled apart into their three channels and summed.
#include <immintrin.h>

#include "segment/label_runs.h"

namespace sty::segment {
namespace {

// One bit per pixel, set where labels[k] equals the run's label, for k = 0 ... 15.
inline uint32_t equal_bits(const int32_t* labels, __m256i label) {
  const auto load = [](const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  };
  const __m256i low = _mm256_cmpeq_epi32(load(labels), label);
  const __m256i high = _mm256_cmpeq_epi32(load(labels + 8), label);
  return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(low))) |
         static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(high))) << 8;
}

constexpr uint32_t kAllEqual = 0xFFFF;

// Shuffles that gather the sixteen pixels' bytes of channel c in pixel order: pixel k's byte lies
// at 3k + c, in the first, second or third sixteen bytes; -1 takes a zero.
struct ChannelShuffles {
  alignas(16) int8_t from[3][3][16];  // [channel][sixteen bytes][pixel]
};

constexpr ChannelShuffles channel_shuffles() {
  ChannelShuffles s{};
  for (int c = 0; c < 3; ++c) {
    for (int part = 0; part < 3; ++part) {
      for (int k = 0; k < 16; ++k) {
        const int byte = 3 * k + c;
        s.from[c][part][k] = static_cast<int8_t>(byte / 16 == part ? byte % 16 : -1);
      }
    }
  }
  return s;
}

constexpr ChannelShuffles kShuffles = channel_shuffles();

// Adds the bytes of the sixteen pixels at bytes whose lanes are set in inside to the three sums,
// each a pair of 64-bit lanes.
inline void add_pixels(const __m128i shuffle[3][3], const uint8_t* bytes, __m128i inside,
                       __m128i sum[3]) {
  const auto load = [](const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const __m128i first = load(bytes), second = load(bytes + 16), third = load(bytes + 32);
  for (int c = 0; c < 3; ++c) {
    const __m128i channel = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, shuffle[c][0]),
                                                      _mm_shuffle_epi8(second, shuffle[c][1])),
                                         _mm_shuffle_epi8(third, shuffle[c][2]));
    sum[c] =
        _mm_add_epi64(sum[c], _mm_sad_epu8(_mm_and_si128(channel, inside), _mm_setzero_si128()));
  }
}

// A run's sum lies within 32 bits (at most 255 * count): the low halves of the two lanes.
inline uint32_t lane_total(__m128i sum) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sum)) +
         static_cast<uint32_t>(_mm_extract_epi32(sum, 2));
}

int32_t record_runs_row_avx2(const int32_t* labels, const uint8_t* bytes, int32_t count,
                             uint32_t* heads, int32_t* sums) {
  __m128i shuffles[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int part = 0; part < 3; ++part) {
      shuffles[c][part] = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.from[c][part]));
    }
  }
  const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i every = _mm_set1_epi8(-1);
  int32_t runs = 0;
  for (int32_t i = 0; i < count; ++runs) {
    const int32_t label = labels[i];
    const int32_t start = i;
    const __m256i run_label = _mm256_set1_epi32(label);
    __m128i v[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    uint32_t equal = kAllEqual;
    for (; i + 16 <= count; i += 16) {
      equal = equal_bits(labels + i, run_label);
      if (equal != kAllEqual) break;
      add_pixels(shuffles, bytes + 3 * i, every, v);
    }
    uint32_t s0 = 0, s1 = 0, s2 = 0;
    if (equal != kAllEqual) {
      // The run ends among these sixteen: the pixels before the first other label count.
      const auto length = static_cast<int32_t>(__builtin_ctz(~equal));
      const __m128i inside = _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(length)));
      add_pixels(shuffles, bytes + 3 * i, inside, v);
      i += length;
    } else {
      // Fewer than sixteen pixels are left in the row.
      for (; i < count && labels[i] == label; ++i) {
        const uint8_t* pixel = bytes + 3 * i;
        s0 += pixel[0];
        s1 += pixel[1];
        s2 += pixel[2];
      }
    }
    s0 += lane_total(v[0]);
    s1 += lane_total(v[1]);
    s2 += lane_total(v[2]);
    store_run(heads, sums, runs, label, i - start, s0, s1, s2);
  }
  return runs;
}

}  // namespace

void init_label_run_kernels_avx2(LabelRunKernels* k) { k->record_runs_row = record_runs_row_avx2; }

}  // namespace sty::segment
