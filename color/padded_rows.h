// Row layout shared by the Lab and HSV conversions: rows of 3-byte pixels padded to 4 bytes.
#ifndef STY_COLOR_PADDED_ROWS_H_
#define STY_COLOR_PADDED_ROWS_H_

#include <cstddef>
#include <cstdint>

namespace sty::color {

// Bytes from one row start to the next: 3 * width rounded up to a multiple of 4.
inline ptrdiff_t padded_row_bytes(int32_t width) {
  return (static_cast<ptrdiff_t>(width) * 3 + 3) & ~ptrdiff_t{3};
}

// Applies convert(in, out) to every pixel of height rows of width pixels. Only the first 3 * width
// bytes of a row are touched, so the last row needs no padding; each row's start is computed from
// its index, never stepped past the end of the buffer.
template <typename Convert>
void convert_padded_rows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height,
                         Convert convert) {
  if (width < 1) return;
  const ptrdiff_t stride = padded_row_bytes(width);
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* in = src + static_cast<ptrdiff_t>(row) * stride;
    uint8_t* out = dst + static_cast<ptrdiff_t>(row) * stride;
    for (int32_t x = 0; x < width; ++x, in += 3, out += 3) convert(in, out);
  }
}

}  // namespace sty::color

#endif  // STY_COLOR_PADDED_ROWS_H_
