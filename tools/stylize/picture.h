// The two kinds of picture the tool moves around, and the conversions between them.
#ifndef STY_TOOLS_STYLIZE_PICTURE_H_
#define STY_TOOLS_STYLIZE_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sty::tool {

// Packed 8-bit RGB, bytes R, G, B per pixel, rows without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;

  RgbImage() = default;
  RgbImage(int w, int h);
  uint8_t* pixel(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
  const uint8_t* pixel(int x, int y) const {
    return bytes.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
};

// A 4:2:0 frame in I420 layout. Odd sides round the chroma planes up, as Y4M and ffmpeg do.
struct Frame {
  int width = 0;
  int height = 0;
  bool full_range = true;  // BT.601 full range (cameras, JPEG); false for studio-range video
  std::vector<uint8_t> bytes;

  Frame() = default;
  Frame(int w, int h, bool full);
  static size_t byte_count(int w, int h);
  int chroma_width() const { return (width + 1) / 2; }
  int chroma_height() const { return (height + 1) / 2; }
  uint8_t* y() { return bytes.data(); }
  uint8_t* u() { return y() + static_cast<size_t>(width) * height; }
  uint8_t* v() { return u() + static_cast<size_t>(chroma_width()) * chroma_height(); }
  const uint8_t* y() const { return bytes.data(); }
  const uint8_t* u() const { return y() + static_cast<size_t>(width) * height; }
  const uint8_t* v() const { return u() + static_cast<size_t>(chroma_width()) * chroma_height(); }
};

// Whether a picture of this size fits the library once padded to multiples of 8 x 4; the complaint
// about one that does not.
bool picture_size_ok(int width, int height);
std::string picture_size_error(int width, int height);

// RGB to a full-range frame and back with BT.601 coefficients (studio range for such frames).
Frame to_frame(const RgbImage& rgb);
RgbImage to_rgb(const Frame& frame);

// The frame enlarged to width x height by repeating its last column and row; or cut back to size.
Frame pad_frame(const Frame& frame, int width, int height);
Frame crop_frame(const Frame& frame, int width, int height);

// The same samples with the chroma planes interleaved as V/U pairs (NV21), and back.
std::vector<uint8_t> to_nv21(const Frame& frame);
Frame from_nv21(const uint8_t* nv21, int width, int height, bool full_range);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_PICTURE_H_
