// Edge weight curve: a falling sigmoid of 256 weights with its midpoint at the threshold.
#include <cmath>

#include "base/float_convert.h"
#include "stylizeTamro/edges.h"

namespace {

constexpr int32_t kCurveSize = 256;

// 255 times the logistic of 8 (T - i) / D: x stays in -8 ... 8, so exp neither overflows nor
// vanishes. T - i and D are formed in double, exact for every int32 threshold.
uint8_t curve_weight(int32_t threshold, int32_t i, double span) {
  const double d = static_cast<double>(threshold) - static_cast<double>(i);
  const double x = (d * 8.0) / span;
  const double y = std::exp(x);
  return sty::truncate_to_byte(255.0 * (1.0 - 1.0 / (y + 1.0)));
}

}  // namespace

void CS_ComputeEdgeMapArray(StylizationModel* style, int32_t threshold) {
  uint8_t* curve = style->edgeMapArray;
  // Upper half, squeezed into the entries below the threshold; a threshold past the table computes
  // only the entries there are.
  if (threshold >= 1) {
    const int32_t end = threshold < kCurveSize ? threshold : kCurveSize;
    for (int32_t i = 0; i < end; ++i) curve[i] = curve_weight(threshold, i, threshold);
  }
  // Lower half, spread over the entries from the threshold to 254 (all of them below threshold 0).
  if (threshold <= 254) {
    const double span = 255.0 - static_cast<double>(threshold);
    for (int32_t i = threshold > 0 ? threshold : 0; i <= 254; ++i) {
      curve[i] = curve_weight(threshold, i, span);
    }
  }
  curve[kCurveSize - 1] = 0;
}
