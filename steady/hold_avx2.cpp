// AVX2 row kernels of the steady mode: the SSE2 ones on 32 bytes, 16 blocks in the 16-bit lanes.
// Unpacks work per 128-bit lane, so the calm bytes are put back in order before they are stored.
#include <immintrin.h>

#include "steady/hold.h"

namespace sty::steady {
namespace {

// Takes an address of any alignment but reads 32 bytes there, so the loops step only while x + 32
// <= width.
inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Absolute difference of unsigned bytes: at least one of the two saturating subtractions is zero,
// so the OR yields the other. For 10 and 250 they give 0 and 240.
inline __m256i distance(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}
// Per 16-bit lane (one block of two bytes): the sum and the larger of its two bytes.
inline __m256i pair_sum(__m256i v) {
  return _mm256_add_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0xFF)), _mm256_srli_epi16(v, 8));
}
inline __m256i pair_max(__m256i v) {
  return _mm256_max_epu16(_mm256_and_si256(v, _mm256_set1_epi16(0xFF)), _mm256_srli_epi16(v, 8));
}
// 0xFFFF where the lane is at most bound (lanes and bounds 0 ... 510).
inline __m256i within(__m256i v, int32_t bound) {
  // v <= bound is tested as bound + 1 > v. The compare is signed, which is right because both
  // sides stay far below 32768.
  return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(bound + 1)), v);
}
// The blend looks at the top bit of each mask byte alone, so a mask must hold whole bytes of 0 or
// 0xFF, as the compares give them.
inline __m256i select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

int32_t moved_in_row_avx2(const uint8_t* in, const uint8_t* anchor, int32_t width,
                          int32_t moved_luma) {
  // A byte difference cannot exceed 255, so a larger limit is cut to 255 and nothing counts as
  // moved. Uncut, 256 would wrap to 0 and every nonzero difference would count.
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(moved_luma < 255 ? moved_luma : 255));
  const __m256i one = _mm256_set1_epi8(1);
  __m256i count = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i over = _mm256_subs_epu8(distance(load(in + x), load(anchor + x)), limit);
    // Each moved byte becomes 1, and the sum of differences from zero adds them eight at a time
    // into 64-bit lanes, so no byte counter can overflow.
    count = _mm256_add_epi64(count,
                             _mm256_sad_epu8(_mm256_min_epu8(over, one), _mm256_setzero_si256()));
  }
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(count), _mm256_extracti128_si256(count, 1));
  const int32_t vector =
      _mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half));
  return vector + moved_in_row_c(in + x, anchor + x, width - x, moved_luma);
}

void hold_block_row_avx2(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                         const BlockRow& shown, uint8_t* calm, int32_t width,
                         const HoldLimits& limits) {
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i i[3], a[3], p[3], s[3];
    for (int r = 0; r < 3; ++r) {
      i[r] = load(in.row[r] + x);
      a[r] = load(anchor.row[r] + x);
      p[r] = load(painted.row[r] + x);
      s[r] = load(shown.row[r] + x);
    }
    // Differences are added down each column, then across: 3 and 1 above 2 and 0 give columns 5
    // and 1, so 6. A column saturates at 255, which keeps the lane within 510.
    const __m256i luma_moved =
        pair_sum(_mm256_adds_epu8(distance(i[0], a[0]), distance(i[1], a[1])));
    const __m256i chroma_moved = pair_max(distance(i[2], a[2]));
    const __m256i colour_luma =
        pair_max(_mm256_max_epu8(distance(p[0], s[0]), distance(p[1], s[1])));
    const __m256i colour_chroma = pair_max(distance(p[2], s[2]));
    const __m256i chroma_still = _mm256_and_si256(within(chroma_moved, limits.still_chroma),
                                                  within(colour_chroma, limits.held_chroma));
    const __m256i keep_luma =
        _mm256_and_si256(_mm256_and_si256(chroma_still, within(luma_moved, limits.still_luma)),
                         within(colour_luma, limits.held_luma));
    // The painted luma is not asked here, so a block may keep its chroma while its luma is
    // replaced.
    const __m256i keep_chroma =
        _mm256_and_si256(chroma_still, within(luma_moved, limits.chroma_luma));
    const __m256i quiet = within(luma_moved, limits.calm_luma);
    const __m256i low = _mm256_unpacklo_epi16(quiet, quiet);   // blocks 0-3, 8-11
    const __m256i high = _mm256_unpackhi_epi16(quiet, quiet);  // blocks 4-7, 12-15
    // Doubling the 16-bit masks gives four calm bytes a block, two per column, hence calm + 2 * x.
    // 0x20 joins the lower lanes (blocks 0-7), 0x31 the upper ones (8-15).
    store(calm + 2 * x, _mm256_permute2x128_si256(low, high, 0x20));
    store(calm + 2 * x + 32, _mm256_permute2x128_si256(low, high, 0x31));
    for (int r = 0; r < 3; ++r) {
      const __m256i keep = r == 2 ? keep_chroma : keep_luma;
      const __m256i colour = select(keep, s[r], p[r]);
      store(painted.row[r] + x, colour);
      store(shown.row[r] + x, colour);
      // The anchor follows the input only where the block is not held. A slow drift is thus
      // measured from one fixed picture and adds up until it passes a limit.
      store(anchor.row[r] + x, select(keep, a[r], i[r]));
    }
  }
  const auto rest = [x](const BlockRow& b) {
    return BlockRow{{b.row[0] + x, b.row[1] + x, b.row[2] + x}};
  };
  hold_block_row_c(rest(in), rest(anchor), rest(painted), rest(shown), calm + 2 * x, width - x,
                   limits);
}

uint8_t hold_strengths_avx2(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                            int32_t width, int32_t noise, bool trail) {
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(noise < 255 ? noise : 255));
  __m256i largest = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i now = load(strength + x);
    const __m256i before = load(shown + x);
    __m256i held;
    if (trail) {
      // Trailing moves the old value just far enough to lie within noise of the new one: with now
      // 100 and noise 8, 120 becomes 108 and 95 stays.
      held = _mm256_min_epu8(_mm256_max_epu8(before, _mm256_subs_epu8(now, limit)),
                             _mm256_adds_epu8(now, limit));
    } else {
      // A difference of at most the limit subtracts to zero, which marks the old value as close
      // enough to keep; beyond it the new value is taken whole.
      const __m256i noisy =
          _mm256_cmpeq_epi8(_mm256_subs_epu8(distance(now, before), limit), _mm256_setzero_si256());
      held = select(noisy, before, now);
    }
    // Bitwise, as the reference: the calm byte is not known to be 0 or 0xFF.
    const __m256i hold = load(calm + x);
    const __m256i kept =
        _mm256_or_si256(_mm256_and_si256(hold, held), _mm256_andnot_si256(hold, now));
    store(shown + x, kept);
    largest = _mm256_max_epu8(largest, kept);
  }
  // Folds the 32 maxima in half until byte 0 holds the largest; the other bytes are left over from
  // the shifts.
  __m128i most =
      _mm_max_epu8(_mm256_castsi256_si128(largest), _mm256_extracti128_si256(largest, 1));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
  const uint8_t vector = static_cast<uint8_t>(_mm_cvtsi128_si32(most));
  const uint8_t rest = hold_strengths_c(strength + x, shown + x, calm + x, width - x, noise, trail);
  return vector > rest ? vector : rest;
}

}  // namespace

// Sets these three pointers and leaves the rest of k alone. The kernels may run only on a
// processor with AVX2, which is not tested here.
void init_steady_kernels_avx2(SteadyKernels* k) {
  k->moved_in_row = moved_in_row_avx2;
  k->hold_block_row = hold_block_row_avx2;
  k->hold_strengths = hold_strengths_avx2;
}

}  // namespace sty::steady
