// The fixed-point mean shared by region growing and the mean colours.
#ifndef STY_SEGMENT_REGION_MEAN_H_
#define STY_SEGMENT_REGION_MEAN_H_

#include <cstdint>

namespace sty::segment {

// 2^20 / n, truncated: one division per mean instead of one per channel. n >= 1; above 2^20 pixels
// the scale is 0 and so is the mean.
inline int32_t mean_scale(int32_t n) { return (1 << 20) / n; }

// (sum * scale) >> 20 as a 32-bit product. A sum of at most 255 * n keeps the product below 2^31;
// the multiplication wraps instead of overflowing for records that break that bound.
inline int32_t scaled_mean(int32_t sum, int32_t scale) {
  const auto product =
      static_cast<int32_t>(static_cast<uint32_t>(sum) * static_cast<uint32_t>(scale));
  return product >> 20;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_REGION_MEAN_H_
