// NEON runs of equal labels: sixteen labels compared with the run's label a step, and the bytes of
// the pixels that continue the run summed in 32-bit lanes.
#include <arm_neon.h>

#include "segment/label_runs.h"

namespace sty::segment {
namespace {

// Four bits per pixel, set where labels[k] equals the run's label, for k = 0 ... 15.
inline uint64_t equal_nibbles(const int32_t* labels, int32x4_t label) {
  const uint16x8_t low = vcombine_u16(vmovn_u32(vceqq_s32(vld1q_s32(labels), label)),
                                      vmovn_u32(vceqq_s32(vld1q_s32(labels + 4), label)));
  const uint16x8_t high = vcombine_u16(vmovn_u32(vceqq_s32(vld1q_s32(labels + 8), label)),
                                       vmovn_u32(vceqq_s32(vld1q_s32(labels + 12), label)));
  const uint8x16_t equal = vcombine_u8(vmovn_u16(low), vmovn_u16(high));
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(equal), 4)), 0);
}

constexpr uint64_t kAllEqual = ~uint64_t{0};

// How many of the sixteen pixels of equal_nibbles come before the first other label, when there is
// one; in 32-bit halves, which ARMv7 counts in two instructions each.
inline int32_t equal_before_other(uint64_t equal) {
  const auto low = static_cast<uint32_t>(equal);
  if (low != ~uint32_t{0}) return __builtin_ctz(~low) / 4;
  return 8 + __builtin_ctz(~static_cast<uint32_t>(equal >> 32)) / 4;
}

// Sixteen bytes onto four 32-bit lanes: each lane gains at most 4 * 255 a step.
inline uint32x4_t add_bytes(uint32x4_t sum, uint8x16_t bytes) {
  return vpadalq_u16(sum, vpaddlq_u8(bytes));
}

inline uint32_t lane_total(uint32x4_t sum) {
#if defined(__aarch64__)
  return vaddvq_u32(sum);
#else
  const uint32x2_t pair = vadd_u32(vget_low_u32(sum), vget_high_u32(sum));
  return vget_lane_u32(vpadd_u32(pair, pair), 0);
#endif
}

int32_t record_runs_row_neon(const int32_t* labels, const uint8_t* bytes, int32_t count,
                             uint32_t* heads, int32_t* sums) {
  const uint8x16_t lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  int32_t runs = 0;
  for (int32_t i = 0; i < count; ++runs) {
    const int32_t label = labels[i];
    const int32_t start = i;
    const int32x4_t run_label = vdupq_n_s32(label);
    uint32x4_t v0 = vdupq_n_u32(0), v1 = v0, v2 = v0;
    uint64_t equal = kAllEqual;
    for (; i + 16 <= count; i += 16) {
      equal = equal_nibbles(labels + i, run_label);
      if (equal != kAllEqual) break;
      const uint8x16x3_t pixels = vld3q_u8(bytes + 3 * i);
      v0 = add_bytes(v0, pixels.val[0]);
      v1 = add_bytes(v1, pixels.val[1]);
      v2 = add_bytes(v2, pixels.val[2]);
    }
    uint32_t s0 = 0, s1 = 0, s2 = 0;
    if (equal != kAllEqual) {
      // The run ends among these sixteen: the pixels before the first other label count.
      const int32_t length = equal_before_other(equal);
      const uint8x16_t inside = vcltq_u8(lane, vdupq_n_u8(static_cast<uint8_t>(length)));
      const uint8x16x3_t pixels = vld3q_u8(bytes + 3 * i);
      v0 = add_bytes(v0, vandq_u8(pixels.val[0], inside));
      v1 = add_bytes(v1, vandq_u8(pixels.val[1], inside));
      v2 = add_bytes(v2, vandq_u8(pixels.val[2], inside));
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
    s0 += lane_total(v0);
    s1 += lane_total(v1);
    s2 += lane_total(v2);
    store_run(heads, sums, runs, label, i - start, s0, s1, s2);
  }
  return runs;
}

}  // namespace

void init_label_run_kernels_neon(LabelRunKernels* k) { k->record_runs_row = record_runs_row_neon; }

}  // namespace sty::segment
