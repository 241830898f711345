// Colour transfer: region colours restyled in HSV by the style's hue map and statistics.
#include <cmath>
#include <cstring>

#include "base/float_convert.h"
#include "stylizeTamro/color.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/status.h"

namespace {

constexpr int32_t kHueCount = 180;
constexpr int32_t kHueMapSize = STY_STYLE_COUNT * kHueCount;
// Regions this dark or darker are restyled but take no part in the saturation statistics.
constexpr int32_t kDarkValue = 32;

// CS_RGB2HSV can give hue 180, which reads the next row's first entry. The last row has no next
// row; there 180 is read as hue 0, the same direction.
uint8_t map_hue(int32_t style, int32_t hue) {
  const int32_t index = style * kHueCount + hue;
  return Default_HueMap[index < kHueMapSize ? index : style * kHueCount];
}

// Size-weighted sums in visiting order. Each product is exact as an integer (S * S * w passes
// 32 bits beyond 33025 pixels) and is rounded to single precision once, before it is added.
struct WeightedSums {
  int32_t weight = 0;            // all regions
  int32_t saturated_weight = 0;  // regions brighter than kDarkValue
  float value = 0.0f;
  float saturation = 0.0f;
  float saturation_squared = 0.0f;

  void add(int32_t pixels, int32_t s, int32_t v) {
    const int64_t w = pixels;
    weight += pixels;
    value += static_cast<float>(v * w);
    if (v > kDarkValue) {
      saturated_weight += pixels;
      saturation += static_cast<float>(s * w);
      saturation_squared += static_cast<float>(s * s * w);
    }
  }
};

}  // namespace

void CS_TransferColor(SegmentationModel* seg, int32_t style) {
  const int32_t n = seg->regionCount;
  if (n <= 0) return;
  if (style < 0 || style >= STY_STYLE_COUNT) {
    // No style to apply: the mean colours become triples as they are.
    std::memcpy(seg->regionStyled, seg->regionColor, static_cast<size_t>(n) * 3);
    CS_RGB2YUV(seg->regionStyled, seg->regionColor, n, 1);
    return;
  }

  uint8_t* hsv = seg->regionHsv;
  CS_RGB2HSV(seg->regionColor, hsv, n, 1);
  WeightedSums sums;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = hsv + 3 * i;
    p[0] = map_hue(style, p[0]);
    sums.add(seg->regionSizes[i], p[1], p[2]);
  }

  // Single precision in this order, except the variance division and the root. With no bright
  // region meanS and targetS are NaN, which the conversion below turns into 0: the frame goes grey.
  const float saturated_weight = static_cast<float>(sums.saturated_weight);
  const float mean_s = sums.saturation / saturated_weight;
  const float spread = sums.saturation_squared - (saturated_weight * mean_s) * mean_s;
  const double variance = static_cast<double>(spread) / static_cast<double>(sums.saturated_weight);
  const float dev_s = static_cast<float>(std::sqrt(variance));
  const float mean_v = sums.value / static_cast<float>(sums.weight);
  const float target_s = ((mean_s + mean_s) + Default_aves[style]) / 3.0f;
  const float target_v = ((mean_v * 3.0f) + Default_avev[style]) / 3.0f;
  const float radius = Default_radius[style];
  // One saturation only (devS 0), or a numerator that rounding made negative (devS NaN): there is
  // no spread to scale, and every region takes targetS instead of a quotient by nothing.
  const bool has_spread = dev_s > 0.0f;

  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = hsv + 3 * i;
    const float new_s =
        has_spread ? ((static_cast<float>(p[1]) - mean_s) * radius) / dev_s + target_s : target_s;
    const float new_v = (static_cast<float>(p[2]) * target_v) / mean_v;
    p[1] = sty::truncate_to_byte(new_s);
    p[2] = sty::truncate_to_byte(new_v);
  }

  CS_HSV2RGB(hsv, seg->regionStyled, n, 1);
  CS_RGB2YUV(seg->regionStyled, seg->regionColor, n, 1);
}
