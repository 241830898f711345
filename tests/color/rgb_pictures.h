// Pictures that hold every input of the RGB conversions once, in bands of rows, and the
// conversions of whole pictures through the library's band drivers.
#ifndef STY_TESTS_COLOR_RGB_PICTURES_H_
#define STY_TESTS_COLOR_RGB_PICTURES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color/rgb_i420.h"

namespace sty::test {

// 4096 x 4096 pixels hold the 2^24 colours, (x, y) the colour y * 4096 + x; a band is kBandRows
// of those rows.
inline constexpr int32_t kEverySide = 4096;
inline constexpr int32_t kBandRows = 256;
inline constexpr int32_t kBands = kEverySide / kBandRows;

inline std::vector<uint8_t> every_colour_band(int32_t format, int32_t band) {
  const color::PackedFormat& f = color::kPackedFormats[format];
  std::vector<uint8_t> picture(static_cast<size_t>(kEverySide) * kBandRows * f.bytes);
  uint8_t* p = picture.data();
  for (int32_t y = band * kBandRows; y < (band + 1) * kBandRows; ++y) {
    for (int32_t x = 0; x < kEverySide; ++x, p += f.bytes) {
      const uint32_t c = static_cast<uint32_t>(y) * kEverySide + static_cast<uint32_t>(x);
      p[f.r] = static_cast<uint8_t>(c >> 16);
      p[f.g] = static_cast<uint8_t>(c >> 8);
      p[f.b] = static_cast<uint8_t>(c);
      if (f.a >= 0) p[f.a] = static_cast<uint8_t>(c * 7 ^ 0x5A);
    }
  }
  return picture;
}

// A 4096 x kBandRows I420 frame; the bands together hold every (Y, U, V) triple once. Block
// (bx, by) has U = bx % 256 and V = by % 256, and its four pixels the luma 4 k ... 4 k + 3 with k
// the block's place among the 64 blocks of that pair.
inline std::vector<uint8_t> every_triple_band(int32_t band) {
  constexpr int32_t w = kEverySide, h = kBandRows;
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 3 / 2);
  uint8_t* u = frame.data() + w * h;
  uint8_t* v = u + w * h / 4;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t by = (band * h + y) / 2;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t bx = x / 2;
      const int32_t k = (bx >> 8) + 8 * (by >> 8);
      frame[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(4 * k + (x & 1) + 2 * (y & 1));
    }
  }
  for (int32_t y = 0; y < h / 2; ++y) {
    for (int32_t x = 0; x < w / 2; ++x) {
      u[y * (w / 2) + x] = static_cast<uint8_t>(x);
      v[y * (w / 2) + x] = static_cast<uint8_t>(band * h / 2 + y);
    }
  }
  return frame;
}

// A packed I420 frame of frame_width x frame_height (even sides).
inline color::I420Planes packed_planes(std::vector<uint8_t>& frame, int32_t frame_width,
                                       int32_t frame_height) {
  uint8_t* y = frame.data();
  uint8_t* u = y + static_cast<size_t>(frame_width) * frame_height;
  uint8_t* v = u + static_cast<size_t>(frame_width / 2) * (frame_height / 2);
  return {y, u, v, frame_width, frame_width / 2};
}

// The whole picture to a padded frame, in one band.
inline std::vector<uint8_t> to_padded_i420(const uint8_t* picture, int32_t stride, int32_t width,
                                           int32_t height, int32_t format, int32_t frame_width,
                                           int32_t frame_height) {
  std::vector<uint8_t> frame(static_cast<size_t>(frame_width) * frame_height * 3 / 2);
  color::rgb_to_i420_part({picture, stride, width, height, format},
                          packed_planes(frame, frame_width, frame_height), frame_width,
                          frame_height, nullptr, 0, 1);
  return frame;
}

}  // namespace sty::test

#endif  // STY_TESTS_COLOR_RGB_PICTURES_H_
