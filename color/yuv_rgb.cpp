// NV21 to the 3-byte colour image, and colour pixels back to (Y, V, U) triples.
#include <cstddef>

#include "stylizeTamro/color.h"

namespace {

inline uint8_t clamp_to_byte(int32_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One luma row with the chroma row of its block row. pairs is the number of whole 2 x 2 blocks in
// the row: a last odd pixel shares the last pair, and with no pair at all the row is taken as grey.
void nv21_row_to_color(const uint8_t* luma, const uint8_t* vu, int32_t pairs, uint8_t* dst,
                       int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const int32_t pair = (x >> 1) < pairs ? (x >> 1) : pairs - 1;
    const int32_t v = pairs > 0 ? vu[2 * pair] - 128 : 0;
    const int32_t u = pairs > 0 ? vu[2 * pair + 1] - 128 : 0;
    const int32_t yp = luma[x];
    // Full-range luma; the shifts floor negative terms, and green loses one on every pixel.
    dst[3 * x + 0] = clamp_to_byte(yp + ((227 * u) >> 7));
    dst[3 * x + 1] = clamp_to_byte(yp - ((92 * v + 44 * u) >> 7) - 1);
    dst[3 * x + 2] = clamp_to_byte(yp + ((180 * v) >> 7));
  }
}

}  // namespace

int32_t CS_YUV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (width < 1) return 1;
  const ptrdiff_t plane = static_cast<ptrdiff_t>(width) * height;
  const int32_t chroma_rows = height >> 1;
  const int32_t pairs = chroma_rows > 0 ? width >> 1 : 0;
  for (int32_t y = 0; y < height; ++y) {
    // A last odd row shares the last chroma row.
    const int32_t chroma_row = (y >> 1) < chroma_rows ? (y >> 1) : chroma_rows - 1;
    const uint8_t* vu =
        pairs > 0 ? src + plane + static_cast<ptrdiff_t>(chroma_row) * 2 * pairs : src;
    nv21_row_to_color(src + static_cast<ptrdiff_t>(y) * width, vu, pairs,
                      dst + static_cast<ptrdiff_t>(y) * width * 3, width);
  }
  return 1;
}

void CS_RGB2YUV(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (width < 1) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * width * 3;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * width * 3;
    for (int32_t x = 0; x < width; ++x, s += 3, d += 3) {
      const int32_t c0 = s[0], c1 = s[1], c2 = s[2];
      // Studio range: Y lands in 16 ... 235 and V, U in 16 ... 240, so no clamp is needed.
      d[0] = static_cast<uint8_t>(((66 * c2 + 129 * c1 + 25 * c0 + 128) >> 8) + 16);
      d[1] = static_cast<uint8_t>(((112 * c2 - 94 * c1 - 18 * c0 + 128) >> 8) + 128);
      d[2] = static_cast<uint8_t>(((-38 * c2 - 74 * c1 + 112 * c0 + 128) >> 8) + 128);
    }
  }
}
