// RGB pictures for the entry's tests: real frames in any of the six formats, with guard bytes in
// the row padding and around the picture, and the road the entry must equal.
#ifndef STY_TESTS_STYLIZE_RGB_PICTURES_H_
#define STY_TESTS_STYLIZE_RGB_PICTURES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color/rgb_i420.h"
#include "stylizeTamro/context.h"
#include "support/test_support.h"

namespace sty::test {

constexpr uint8_t kRgbGuard = 0xA5;
constexpr size_t kRgbMargin = 40;  // guard bytes before and after the rows
constexpr int32_t kRowPad = 7;     // guard bytes after each row

inline int32_t pixel_bytes(int32_t format) { return color::kPackedFormats[format].bytes; }

// Moved, never copied: image points into bytes.
struct RgbPicture {
  RgbPicture() = default;
  RgbPicture(RgbPicture&&) = default;
  RgbPicture& operator=(RgbPicture&&) = default;
  RgbPicture(const RgbPicture&) = delete;
  RgbPicture& operator=(const RgbPicture&) = delete;

  std::vector<uint8_t> bytes;
  StyRgbImage image{};
};

// A w x h picture of format, every byte the guard.
inline RgbPicture blank_picture(int32_t w, int32_t h, int32_t format) {
  RgbPicture p;
  const int32_t stride = w * pixel_bytes(format) + kRowPad;
  p.bytes.assign(kRgbMargin + static_cast<size_t>(stride) * h + kRgbMargin, kRgbGuard);
  p.image = {w,
             h,
             p.bytes.data() + kRgbMargin,
             stride,
             format,
             static_cast<size_t>(stride) * (h - 1) + static_cast<size_t>(w) * pixel_bytes(format)};
  return p;
}

// Frame k of the sample clip as a w x h picture (the clip tiled where the picture is larger),
// alpha a pattern of its own.
inline RgbPicture clip_picture(const Video& clip, int k, int32_t w, int32_t h, int32_t format) {
  const int32_t cw = clip.width, ch = clip.height;
  std::vector<uint8_t> frame = clip.frames[static_cast<size_t>(k) % clip.frames.size()];
  std::vector<uint8_t> rgb(static_cast<size_t>(cw) * ch * 4);
  uint8_t* y = frame.data();
  color::i420_to_rgb_part({y, y + cw * ch, y + cw * ch * 5 / 4, cw, cw / 2}, rgb.data(), cw * 4, cw,
                          ch, color::kRgba, nullptr, 0, 1);
  RgbPicture p = blank_picture(w, h, format);
  const color::PackedFormat& f = color::kPackedFormats[format];
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* out = p.image.data + static_cast<ptrdiff_t>(r) * p.image.stride;
    for (int32_t x = 0; x < w; ++x, out += f.bytes) {
      const uint8_t* in = &rgb[(static_cast<size_t>(r % ch) * cw + x % cw) * 4];
      out[f.r] = in[0];
      out[f.g] = in[1];
      out[f.b] = in[2];
      if (f.a >= 0) out[f.a] = static_cast<uint8_t>(x * 3 + r * 5 + k);
    }
  }
  return p;
}

// A picture's planes in I420 at its own size, chroma of ceil(w / 2) x ceil(h / 2) samples.
struct I420Picture {
  int32_t width, height;
  std::vector<uint8_t> bytes;
  color::I420Planes planes() {
    const int32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    uint8_t* y = bytes.data();
    return {y, y + static_cast<size_t>(width) * height,
            y + static_cast<size_t>(width) * height + static_cast<size_t>(cw) * ch, width, cw};
  }
  StyImage image() {
    StyImage d{};
    sty_image_packed(&d, bytes.data(), bytes.size(), width, height, STY_LAYOUT_I420);
    return d;
  }
};

inline I420Picture empty_i420(int32_t w, int32_t h) {
  const size_t chroma = static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
  return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h + 2 * chroma)};
}

}  // namespace sty::test

#endif  // STY_TESTS_STYLIZE_RGB_PICTURES_H_
