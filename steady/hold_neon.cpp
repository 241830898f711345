// NEON row kernels of the steady mode: 16 bytes a step, 8 blocks in the 16-bit lanes; the row
// ends go through the references.
#include <arm_neon.h>

#include "steady/hold.h"

namespace sty::steady {
namespace {

// Per 16-bit lane (one block of two bytes): the larger of its two bytes.
inline uint16x8_t pair_max(uint8x16_t v) {
  const uint16x8_t w = vreinterpretq_u16_u8(v);
  return vmaxq_u16(vandq_u16(w, vdupq_n_u16(0xFF)), vshrq_n_u16(w, 8));
}
// All ones where the lane is at most bound (lanes and bounds 0 ... 510).
inline uint16x8_t within(uint16x8_t v, int32_t bound) {
  // The compare is unsigned and includes equality, so the bound is used as it is; a negative one
  // would wrap to a large value and let every lane pass.
  return vcleq_u16(v, vdupq_n_u16(static_cast<uint16_t>(bound)));
}
// The halves are merged into eight bytes, then three pairwise maxima narrow them to four, two and
// one. Each repeats its result in both halves, so lane 0 ends with the largest.
inline uint8_t largest_lane(uint8x16_t v) {
  uint8x8_t m = vmax_u8(vget_low_u8(v), vget_high_u8(v));
  m = vpmax_u8(m, m);
  m = vpmax_u8(m, m);
  m = vpmax_u8(m, m);
  return vget_lane_u8(m, 0);
}

int32_t moved_in_row_neon(const uint8_t* in, const uint8_t* anchor, int32_t width,
                          int32_t moved_luma) {
  // Cut to 255 so that the limit fits a byte: 300 would otherwise turn into 44 and count
  // differences that are within it.
  const uint8x16_t limit = vdupq_n_u8(static_cast<uint8_t>(moved_luma < 255 ? moved_luma : 255));
  uint32x4_t count = vdupq_n_u32(0);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8x16_t moved = vcgtq_u8(vabdq_u8(vld1q_u8(in + x), vld1q_u8(anchor + x)), limit);
    // The shift turns 0xFF into 1. The ones are added in pairs to 16 bits and again into four
    // 32-bit counters, each of which grows by at most 4 a step.
    count = vpadalq_u16(count, vpaddlq_u8(vshrq_n_u8(moved, 7)));
  }
  const uint64x2_t pairs = vpaddlq_u32(count);
  const int32_t vector = static_cast<int32_t>(vgetq_lane_u64(pairs, 0) + vgetq_lane_u64(pairs, 1));
  // The reference counts what is left: at width 40 the loop covers 32 bytes and it gets the last
  // 8. Below 16 it does the whole row.
  return vector + moved_in_row_c(in + x, anchor + x, width - x, moved_luma);
}

void hold_block_row_neon(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                         const BlockRow& shown, uint8_t* calm, int32_t width,
                         const HoldLimits& limits) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    uint8x16_t i[3], a[3], p[3], s[3];
    for (int r = 0; r < 3; ++r) {
      i[r] = vld1q_u8(in.row[r] + x);
      a[r] = vld1q_u8(anchor.row[r] + x);
      p[r] = vld1q_u8(painted.row[r] + x);
      s[r] = vld1q_u8(shown.row[r] + x);
    }
    // The two luma rows are added with saturation before the columns are widened and paired.
    // Column sums of 300 and 20 count as 255 and 20, so 275 and not 320.
    const uint16x8_t luma_moved = vpaddlq_u8(vqaddq_u8(vabdq_u8(i[0], a[0]), vabdq_u8(i[1], a[1])));
    const uint16x8_t chroma_moved = pair_max(vabdq_u8(i[2], a[2]));
    const uint16x8_t colour_luma = pair_max(vmaxq_u8(vabdq_u8(p[0], s[0]), vabdq_u8(p[1], s[1])));
    const uint16x8_t colour_chroma = pair_max(vabdq_u8(p[2], s[2]));
    const uint16x8_t chroma_still = vandq_u16(within(chroma_moved, limits.still_chroma),
                                              within(colour_chroma, limits.held_chroma));
    // Luma needs four tests to pass: input chroma, painted chroma, input luma and painted luma.
    // One failure replaces all four luma samples of the block, since the mask covers the whole
    // lane in both rows.
    const uint16x8_t keep_luma =
        vandq_u16(vandq_u16(chroma_still, within(luma_moved, limits.still_luma)),
                  within(colour_luma, limits.held_luma));
    const uint16x8_t keep_chroma = vandq_u16(chroma_still, within(luma_moved, limits.chroma_luma));
    const uint16x8_t quiet = within(luma_moved, limits.calm_luma);
    // Zipping the masks with themselves repeats each one, so a block fills four calm bytes; val[0]
    // holds blocks 0-3 and val[1] blocks 4-7.
    const uint16x8x2_t columns = vzipq_u16(quiet, quiet);
    vst1q_u8(calm + 2 * x, vreinterpretq_u8_u16(columns.val[0]));
    vst1q_u8(calm + 2 * x + 16, vreinterpretq_u8_u16(columns.val[1]));
    for (int r = 0; r < 3; ++r) {
      const uint8x16_t keep = vreinterpretq_u8_u16(r == 2 ? keep_chroma : keep_luma);
      const uint8x16_t colour = vbslq_u8(keep, s[r], p[r]);
      // Painted and shown leave with the same bytes: the held colour replaces the fresh paint, and
      // the next call compares against what was really chosen.
      vst1q_u8(painted.row[r] + x, colour);
      vst1q_u8(shown.row[r] + x, colour);
      vst1q_u8(anchor.row[r] + x, vbslq_u8(keep, a[r], i[r]));
    }
  }
  const auto rest = [x](const BlockRow& b) {
    return BlockRow{{b.row[0] + x, b.row[1] + x, b.row[2] + x}};
  };
  // x is a multiple of 16 and so even, which lets the reference start on a block border; calm
  // moves on twice as far as the rows.
  hold_block_row_c(rest(in), rest(anchor), rest(painted), rest(shown), calm + 2 * x, width - x,
                   limits);
}

uint8_t hold_strengths_neon(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                            int32_t width, int32_t noise, bool trail) {
  const uint8x16_t limit = vdupq_n_u8(static_cast<uint8_t>(noise < 255 ? noise : 255));
  uint8x16_t largest = vdupq_n_u8(0);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8x16_t now = vld1q_u8(strength + x);
    const uint8x16_t before = vld1q_u8(shown + x);
    // With noise 5, now 60 and before 70, the trail gives 65 while the other way jumps to 60. With
    // before 64 both keep 64.
    const uint8x16_t held =
        trail ? vminq_u8(vmaxq_u8(before, vqsubq_u8(now, limit)), vqaddq_u8(now, limit))
              : vbslq_u8(vcleq_u8(vabdq_u8(now, before), limit), before, now);
    // The select works bit by bit, so a calm byte need not be 0 or 0xFF; its set bits take held,
    // its clear ones now.
    const uint8x16_t kept = vbslq_u8(vld1q_u8(calm + x), held, now);
    vst1q_u8(shown + x, kept);
    largest = vmaxq_u8(largest, kept);
  }
  const uint8_t vector = largest_lane(largest);
  const uint8_t rest = hold_strengths_c(strength + x, shown + x, calm + x, width - x, noise, trail);
  // The maximum covers the values just stored in shown, not the incoming strengths. In a row
  // shorter than 16 the vector part is 0 and the reference decides.
  return vector > rest ? vector : rest;
}

}  // namespace

// Fills k with kernels that take any width, as each hands its row end to the reference.
void init_steady_kernels_neon(SteadyKernels* k) {
  k->moved_in_row = moved_in_row_neon;
  k->hold_block_row = hold_block_row_neon;
  k->hold_strengths = hold_strengths_neon;
}

}  // namespace sty::steady
