// WebAssembly SIMD128 row kernels of the steady mode: 16 bytes a step, 8 blocks in the 16-bit
// lanes; the row ends go through the references.
#include <wasm_simd128.h>

#include "steady/hold.h"

namespace sty::steady {
namespace {

// Subtracting both ways with saturation leaves the difference in one result and zero in the other:
// 7 and 12 give 0 and 5, joined to 5.
inline v128_t distance(v128_t a, v128_t b) {
  return wasm_v128_or(wasm_u8x16_sub_sat(a, b), wasm_u8x16_sub_sat(b, a));
}
// Per 16-bit lane (one block of two bytes): the larger of its two bytes.
inline v128_t pair_max(v128_t v) {
  return wasm_u16x8_max(wasm_v128_and(v, wasm_i16x8_splat(0xFF)), wasm_u16x8_shr(v, 8));
}
// All ones where the lane is at most bound (lanes and bounds 0 ... 510).
inline v128_t within(v128_t v, int32_t bound) {
  // The splat takes a signed value but the compare is unsigned; for bounds up to 510 the bits are
  // the same either way.
  return wasm_u16x8_le(v, wasm_i16x8_splat(static_cast<int16_t>(bound)));
}
// Each step takes the maximum with a swapped copy: 64-bit halves, 32-bit neighbours, then 16-bit
// ones. The last shift brings the upper byte of each lane down to the lower, so byte 0 has seen
// all sixteen.
inline uint8_t largest_lane(v128_t v) {
  v = wasm_u8x16_max(v, wasm_i64x2_shuffle(v, v, 1, 0));
  v = wasm_u8x16_max(v, wasm_i32x4_shuffle(v, v, 1, 0, 3, 2));
  v = wasm_u8x16_max(v, wasm_i16x8_shuffle(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
  v = wasm_u8x16_max(v, wasm_u16x8_shr(v, 8));
  return wasm_u8x16_extract_lane(v, 0);
}

int32_t moved_in_row_simd128(const uint8_t* in, const uint8_t* anchor, int32_t width,
                             int32_t moved_luma) {
  const v128_t limit = wasm_u8x16_splat(static_cast<uint8_t>(moved_luma < 255 ? moved_luma : 255));
  v128_t count = wasm_i32x4_splat(0);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // The compare is strict: a difference equal to the limit does not count as moved. With the
    // limit cut to 255 no byte can pass it.
    const v128_t moved =
        wasm_u8x16_gt(distance(wasm_v128_load(in + x), wasm_v128_load(anchor + x)), limit);
    // A mask byte is 0xFF, so it is reduced to 1 before the pairwise additions turn the marks into
    // a count.
    const v128_t ones = wasm_v128_and(moved, wasm_i8x16_splat(1));
    count = wasm_i32x4_add(
        count, wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(ones)));
  }
  const int32_t vector = wasm_i32x4_extract_lane(count, 0) + wasm_i32x4_extract_lane(count, 1) +
                         wasm_i32x4_extract_lane(count, 2) + wasm_i32x4_extract_lane(count, 3);
  return vector + moved_in_row_c(in + x, anchor + x, width - x, moved_luma);
}

void hold_block_row_simd128(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                            const BlockRow& shown, uint8_t* calm, int32_t width,
                            const HoldLimits& limits) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    v128_t i[3], a[3], p[3], s[3];
    for (int r = 0; r < 3; ++r) {
      i[r] = wasm_v128_load(in.row[r] + x);
      a[r] = wasm_v128_load(anchor.row[r] + x);
      p[r] = wasm_v128_load(painted.row[r] + x);
      s[r] = wasm_v128_load(shown.row[r] + x);
    }
    // Sum of the block's four luma differences, each column capped at 255. Many small changes
    // therefore count together, while the chroma below is judged by its larger difference alone.
    const v128_t luma_moved = wasm_u16x8_extadd_pairwise_u8x16(
        wasm_u8x16_add_sat(distance(i[0], a[0]), distance(i[1], a[1])));
    const v128_t chroma_moved = pair_max(distance(i[2], a[2]));
    // The largest of the four luma differences between the fresh paint and what was shown, so one
    // sample far off is enough to refuse the hold.
    const v128_t colour_luma = pair_max(wasm_u8x16_max(distance(p[0], s[0]), distance(p[1], s[1])));
    const v128_t colour_chroma = pair_max(distance(p[2], s[2]));
    const v128_t chroma_still = wasm_v128_and(within(chroma_moved, limits.still_chroma),
                                              within(colour_chroma, limits.held_chroma));
    const v128_t keep_luma =
        wasm_v128_and(wasm_v128_and(chroma_still, within(luma_moved, limits.still_luma)),
                      within(colour_luma, limits.held_luma));
    // Shares chroma_still with keep_luma but has its own luma limit, so the two masks can differ
    // in either direction.
    const v128_t keep_chroma = wasm_v128_and(chroma_still, within(luma_moved, limits.chroma_luma));
    const v128_t quiet = within(luma_moved, limits.calm_luma);
    // Each block's mask is written twice, as four calm bytes. It depends on the input's luma
    // movement alone, so a block can be calm though its colour is replaced.
    wasm_v128_store(calm + 2 * x, wasm_i16x8_shuffle(quiet, quiet, 0, 0, 1, 1, 2, 2, 3, 3));
    wasm_v128_store(calm + 2 * x + 16, wasm_i16x8_shuffle(quiet, quiet, 4, 4, 5, 5, 6, 6, 7, 7));
    for (int r = 0; r < 3; ++r) {
      const v128_t keep = r == 2 ? keep_chroma : keep_luma;
      // The mask comes last here: where its bits are set the first argument, the shown colour, is
      // taken.
      const v128_t colour = wasm_v128_bitselect(s[r], p[r], keep);
      wasm_v128_store(painted.row[r] + x, colour);
      wasm_v128_store(shown.row[r] + x, colour);
      // Must use the same mask as the colour: a held colour keeps the anchor it was chosen for,
      // and a new colour starts from the present input.
      wasm_v128_store(anchor.row[r] + x, wasm_v128_bitselect(a[r], i[r], keep));
    }
  }
  const auto rest = [x](const BlockRow& b) {
    return BlockRow{{b.row[0] + x, b.row[1] + x, b.row[2] + x}};
  };
  // Finishes the blocks after the last full step; at width 24 that is 8 columns, with calm
  // continued at byte 32.
  hold_block_row_c(rest(in), rest(anchor), rest(painted), rest(shown), calm + 2 * x, width - x,
                   limits);
}

uint8_t hold_strengths_simd128(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                               int32_t width, int32_t noise, bool trail) {
  const v128_t limit = wasm_u8x16_splat(static_cast<uint8_t>(noise < 255 ? noise : 255));
  v128_t largest = wasm_i8x16_splat(0);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const v128_t now = wasm_v128_load(strength + x);
    const v128_t before = wasm_v128_load(shown + x);
    // Saturation keeps the trail's range inside a byte: now 3 with noise 10 allows 0 ... 13, and
    // now 250 allows 240 ... 255.
    const v128_t held =
        trail ? wasm_u8x16_min(wasm_u8x16_max(before, wasm_u8x16_sub_sat(now, limit)),
                               wasm_u8x16_add_sat(now, limit))
              : wasm_v128_bitselect(before, now, wasm_u8x16_le(distance(now, before), limit));
    const v128_t kept = wasm_v128_bitselect(held, now, wasm_v128_load(calm + x));
    // Shown is both the memory of the last call and the result of this one, so it is loaded before
    // it is overwritten.
    wasm_v128_store(shown + x, kept);
    largest = wasm_u8x16_max(largest, kept);
  }
  const uint8_t vector = largest_lane(largest);
  const uint8_t rest = hold_strengths_c(strength + x, shown + x, calm + x, width - x, noise, trail);
  return vector > rest ? vector : rest;
}

}  // namespace

// Replaces the three row kernels in k, which must point to a live record; no other field is
// touched.
void init_steady_kernels_simd128(SteadyKernels* k) {
  k->moved_in_row = moved_in_row_simd128;
  k->hold_block_row = hold_block_row_simd128;
  k->hold_strengths = hold_strengths_simd128;
}

}  // namespace sty::steady
