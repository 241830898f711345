// Threshold estimate for hosts: the 90th percentile of the frame's rescaled edge strengths.
#include "edges/threshold.h"

#include "base/cpu.h"
#include "base/float_convert.h"
#include "edges/darken.h"
#include "stylizeTamro/edges.h"

namespace {

// Result when no level holds more than 90 % of the pixels (impossible for a frame of 3 x 3 or
// more).
constexpr int32_t kFallbackThreshold = 25;

}  // namespace

namespace sty::edges {

void rescale_strengths(uint8_t* strength, int32_t count, uint8_t strongest) {
  if (strongest == 0) return;
  // The factor is computed in double but used in single precision.
  const float factor = static_cast<float>(255.0 / strongest);
  for (int32_t i = 0; i < count; ++i) {
    strength[i] = truncate_to_byte(static_cast<float>(strength[i]) * factor);
  }
}

}  // namespace sty::edges

int32_t CS_ComputeStylizationThershold(const StylizationModel* style, const uint8_t* frame) {
  const int32_t w = style->width;
  const int32_t h = style->height;
  const int32_t n = w * h;
  uint8_t* strength = style->edgeStrength;
  if (w < 3 || h < 3) return kFallbackThreshold;
  const uint8_t strongest = sty::edges::smooth_and_measure(sty::edges::edge_kernels(), frame, w,
                                                           style->smoothLuma, strength, w, h);
  sty::edges::rescale_strengths(strength, n, strongest);

  uint32_t histogram[256] = {};
  for (int32_t i = 0; i < n; ++i) ++histogram[strength[i]];
  const double limit = static_cast<double>(w) * 0.9 * static_cast<double>(h);
  uint32_t total = 0;
  for (int32_t level = 0; level < 256; ++level) {
    total += histogram[level];
    if (static_cast<double>(total) > limit) return level;
  }
  return kFallbackThreshold;
}
