// Fixed-point steps of the Lab conversion, shared with its tests.
#ifndef STY_COLOR_LAB_H_
#define STY_COLOR_LAB_H_

#include <cstdint>

#include "stylizeTamro/color.h"

namespace sty::color {

// Weighted sums up to this value lie in the linear segment of the Lab curve.
inline constexpr int32_t kLabLinearLimit = 2312;

// f(t) of Lab in units of 1/1024 for a weighted sum of 0 ... 261120 (1024 = full scale). The branch
// tests the sum itself, not its rounded table index.
inline int32_t lab_companded(int32_t sum) {
  const int32_t index = (sum + 512) >> 10;
  return sum > kLabLinearLimit ? LAB_CBRT_Table[index] : (index * 32020 + 145143) >> 10;
}

// L scaled to 0 ... 255 from the Y sum and its companded value; the linear branch uses the index.
inline int32_t lab_lightness(int32_t y_sum, int32_t y_companded) {
  return y_sum > kLabLinearLimit ? (y_companded * 302899 - 42257613) >> 20
                                 : (((y_sum + 512) >> 10) * 9250 + 512) >> 10;
}

}  // namespace sty::color

#endif  // STY_COLOR_LAB_H_
