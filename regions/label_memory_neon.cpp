// NEON label carrying: sixteen pixels a step, split into channels by the structure load.
#include <arm_neon.h>

#include "regions/label_memory.h"

namespace sty::regions {
namespace {

// Labels carried where the colour hardly changed; elsewhere 0 (kClear) or unchanged.
template <bool kClear>
void carry_rows(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                int32_t* labels, int32_t count) {
  // A byte difference of 10 already fails the threshold: capping there keeps squares in a byte.
  const uint8x16_t cap = vdupq_n_u8(10);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8x16x3_t a = vld3q_u8(color + 3 * i);
    const uint8x16x3_t b = vld3q_u8(prev_color + 3 * i);
    // Saturating sums: at most 255, and only sums above 99 saturate.
    uint8x16_t total = vdupq_n_u8(0);
    for (int channel = 0; channel < 3; ++channel) {
      const uint8x16_t diff = vminq_u8(vabdq_u8(a.val[channel], b.val[channel]), cap);
      total = vqaddq_u8(total, vmulq_u8(diff, diff));
    }
    const int8x16_t keep = vreinterpretq_s8_u8(vcleq_u8(total, vdupq_n_u8(99)));
    const int16x8_t halves[2] = {vmovl_s8(vget_low_s8(keep)), vmovl_s8(vget_high_s8(keep))};
    for (int q = 0; q < 4; ++q) {
      const int16x4_t part =
          q % 2 == 0 ? vget_low_s16(halves[q / 2]) : vget_high_s16(halves[q / 2]);
      const uint32x4_t select = vreinterpretq_u32_s32(vmovl_s16(part));
      int32_t* out = labels + i + 4 * q;
      const int32x4_t carried = vld1q_s32(prev_labels + i + 4 * q);
      if constexpr (kClear) {
        vst1q_s32(out, vandq_s32(carried, vreinterpretq_s32_u32(select)));
      } else {
        vst1q_s32(out, vbslq_s32(select, carried, vld1q_s32(out)));
      }
    }
  }
  const auto tail = kClear ? carry_or_clear_labels_row_c : carry_labels_row_c;
  tail(color + 3 * i, prev_color + 3 * i, prev_labels + i, labels + i, count - i);
}

void carry_labels_row_neon(const uint8_t* color, const uint8_t* prev_color,
                           const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<false>(color, prev_color, prev_labels, labels, count);
}

void carry_or_clear_labels_row_neon(const uint8_t* color, const uint8_t* prev_color,
                                    const int32_t* prev_labels, int32_t* labels, int32_t count) {
  carry_rows<true>(color, prev_color, prev_labels, labels, count);
}

}  // namespace

void init_label_memory_kernels_neon(LabelMemoryKernels* k) {
  k->carry_labels_row = carry_labels_row_neon;
  k->carry_or_clear_labels_row = carry_or_clear_labels_row_neon;
}

}  // namespace sty::regions
