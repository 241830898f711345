// SSE2 row kernels of the steady mode: 16 bytes a step, 8 blocks in the 16-bit lanes; the row
// ends go through the references.
#include <emmintrin.h>

#include "steady/hold.h"

namespace sty::steady {
namespace {

// Unaligned load, so the row pointers may start anywhere; the 16 bytes read must all lie in the
// row.
inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// SSE2 has no absolute difference for bytes. One of the saturating subtractions is zero, so for
// 200 and 50 the OR joins 150 and 0.
inline __m128i distance(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
// Per 16-bit lane (one block of two bytes): the sum and the larger of its two bytes.
inline __m128i pair_sum(__m128i v) {
  return _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_srli_epi16(v, 8));
}
// SSE2 has only the signed 16-bit maximum. It serves here because both operands are at most 255
// and so never look negative.
inline __m128i pair_max(__m128i v) {
  return _mm_max_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_srli_epi16(v, 8));
}
// 0xFFFF where the lane is at most bound (lanes and bounds 0 ... 510).
inline __m128i within(__m128i v, int32_t bound) {
  // SSE2 lacks "at most", so one is added to the bound: with bound 6, lane 6 passes as 7 > 6 and
  // lane 7 fails.
  return _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<int16_t>(bound + 1)), v);
}
// Built from AND and ANDNOT, SSE2 having no blend. It chooses bit by bit, so unlike a byte blend
// it accepts masks that are not 0 or 0xFF.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

int32_t moved_in_row_sse2(const uint8_t* in, const uint8_t* anchor, int32_t width,
                          int32_t moved_luma) {
  const __m128i limit = _mm_set1_epi8(static_cast<char>(moved_luma < 255 ? moved_luma : 255));
  const __m128i one = _mm_set1_epi8(1);
  __m128i count = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // What remains above the limit is nonzero just for the moved bytes. This stands in for an
    // unsigned byte compare, which SSE2 does not have.
    const __m128i over = _mm_subs_epu8(distance(load(in + x), load(anchor + x)), limit);
    count = _mm_add_epi64(count, _mm_sad_epu8(_mm_min_epu8(over, one), _mm_setzero_si128()));
  }
  // The sums lie in two 64-bit lanes, one for each half of the steps' bytes; the unpack brings the
  // upper one down to be read.
  const int32_t vector =
      _mm_cvtsi128_si32(count) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(count, count));
  return vector + moved_in_row_c(in + x, anchor + x, width - x, moved_luma);
}

void hold_block_row_sse2(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                         const BlockRow& shown, uint8_t* calm, int32_t width,
                         const HoldLimits& limits) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i i[3], a[3], p[3], s[3];
    for (int r = 0; r < 3; ++r) {
      i[r] = load(in.row[r] + x);
      a[r] = load(anchor.row[r] + x);
      p[r] = load(painted.row[r] + x);
      s[r] = load(shown.row[r] + x);
    }
    // The saturating byte sum must come before pair_sum: it keeps each column in its byte, so the
    // lane cannot exceed 510 and the signed compares stay right.
    const __m128i luma_moved = pair_sum(_mm_adds_epu8(distance(i[0], a[0]), distance(i[1], a[1])));
    const __m128i chroma_moved = pair_max(distance(i[2], a[2]));
    const __m128i colour_luma = pair_max(_mm_max_epu8(distance(p[0], s[0]), distance(p[1], s[1])));
    const __m128i colour_chroma = pair_max(distance(p[2], s[2]));
    // Both the input's chroma against the anchor and the painted chroma against the shown must be
    // close; luma and chroma are held only on top of this.
    const __m128i chroma_still = _mm_and_si128(within(chroma_moved, limits.still_chroma),
                                               within(colour_chroma, limits.held_chroma));
    const __m128i keep_luma =
        _mm_and_si128(_mm_and_si128(chroma_still, within(luma_moved, limits.still_luma)),
                      within(colour_luma, limits.held_luma));
    const __m128i keep_chroma = _mm_and_si128(chroma_still, within(luma_moved, limits.chroma_luma));
    const __m128i quiet = within(luma_moved, limits.calm_luma);
    // Interleaving the masks with themselves doubles them in block order: the low half gives
    // blocks 0-3, the high half 4-7.
    store(calm + 2 * x, _mm_unpacklo_epi16(quiet, quiet));
    store(calm + 2 * x + 16, _mm_unpackhi_epi16(quiet, quiet));
    for (int r = 0; r < 3; ++r) {
      const __m128i keep = r == 2 ? keep_chroma : keep_luma;
      // The masks were all worked out from the values loaded above, so storing one row cannot
      // affect the choice for the next.
      const __m128i colour = select(keep, s[r], p[r]);
      store(painted.row[r] + x, colour);
      store(shown.row[r] + x, colour);
      store(anchor.row[r] + x, select(keep, a[r], i[r]));
    }
  }
  const auto rest = [x](const BlockRow& b) {
    return BlockRow{{b.row[0] + x, b.row[1] + x, b.row[2] + x}};
  };
  // Same limits, with every row moved on by x columns and calm by 2 * x bytes. When width is a
  // multiple of 16, the width passed is 0.
  hold_block_row_c(rest(in), rest(anchor), rest(painted), rest(shown), calm + 2 * x, width - x,
                   limits);
}

uint8_t hold_strengths_sse2(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                            int32_t width, int32_t noise, bool trail) {
  const __m128i limit = _mm_set1_epi8(static_cast<char>(noise < 255 ? noise : 255));
  __m128i largest = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i now = load(strength + x);
    const __m128i before = load(shown + x);
    __m128i held;
    if (trail) {
      // The old value is raised to now - noise if below it, then lowered to now + noise if above:
      // now 40, noise 4 and before 30 give 36.
      held =
          _mm_min_epu8(_mm_max_epu8(before, _mm_subs_epu8(now, limit)), _mm_adds_epu8(now, limit));
    } else {
      // Without the trail the old value stays or goes whole: with noise 4, 37 is kept against 40,
      // but 30 is replaced by 40.
      const __m128i noisy =
          _mm_cmpeq_epi8(_mm_subs_epu8(distance(now, before), limit), _mm_setzero_si128());
      held = select(noisy, before, now);
    }
    // Where calm is clear the new strength goes through unchanged, so the noise limit matters only
    // in calm places.
    const __m128i kept = select(load(calm + x), held, now);
    store(shown + x, kept);
    largest = _mm_max_epu8(largest, kept);
  }
  // Shifts by 8, 4, 2 and 1 bytes bring each byte's maximum into byte 0, the one read below.
  largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 8));
  largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 4));
  largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 2));
  largest = _mm_max_epu8(largest, _mm_srli_si128(largest, 1));
  const uint8_t vector = static_cast<uint8_t>(_mm_cvtsi128_si32(largest));
  const uint8_t rest = hold_strengths_c(strength + x, shown + x, calm + x, width - x, noise, trail);
  return vector > rest ? vector : rest;
}

}  // namespace

// The three kernels are set together; each gives its row end to the reference, so k's users need
// not round the width.
void init_steady_kernels_sse2(SteadyKernels* k) {
  k->moved_in_row = moved_in_row_sse2;
  k->hold_block_row = hold_block_row_sse2;
  k->hold_strengths = hold_strengths_sse2;
}

}  // namespace sty::steady
