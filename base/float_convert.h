// Float-to-integer conversion that is defined for every input, NaN and infinities included.
#ifndef STY_BASE_FLOAT_CONVERT_H_
#define STY_BASE_FLOAT_CONVERT_H_

#include <cstdint>

namespace sty {

// Truncates towards zero. NaN, infinities and values outside the int32 range give INT32_MIN, so
// they count as negative in any clamp that follows; a plain cast would be undefined for them.
// Floats widen to double exactly, so this serves single precision too.
inline int32_t truncate_to_int32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Truncates towards zero as above, then clamps to 0 ... 255.
inline uint8_t truncate_to_byte(double v) {
  const int32_t t = truncate_to_int32(v);
  return static_cast<uint8_t>(t < 0 ? 0 : t > 255 ? 255 : t);
}

}  // namespace sty

#endif  // STY_BASE_FLOAT_CONVERT_H_
