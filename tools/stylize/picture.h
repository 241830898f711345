// The two kinds of picture the tool moves around, and the conversions between them.
#ifndef STY_TOOLS_STYLIZE_PICTURE_H_
#define STY_TOOLS_STYLIZE_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sty::tool {

// Leaves new elements uninitialised, so that memory a picture reserves becomes resident only as it
// is written: a damaged file that declares a large picture costs what it really holds.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// Packed 8-bit RGB, bytes R, G, B per pixel, rows without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  Bytes bytes;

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
  Bytes bytes;
  Bytes alpha;  // a byte a pixel, rows end to end, where the input has alpha (raw RGBA); else empty

  Frame() = default;
  Frame(int w, int h, bool full);
  int chroma_width() const { return (width + 1) / 2; }
  int chroma_height() const { return (height + 1) / 2; }
  uint8_t* y() { return bytes.data(); }
  uint8_t* u() { return y() + static_cast<size_t>(width) * height; }
  uint8_t* v() { return u() + static_cast<size_t>(chroma_width()) * chroma_height(); }
  const uint8_t* y() const { return bytes.data(); }
  const uint8_t* u() const { return y() + static_cast<size_t>(width) * height; }
  const uint8_t* v() const { return u() + static_cast<size_t>(chroma_width()) * chroma_height(); }
};

// Bytes of a frame of any size up to INT32_MAX x INT32_MAX, without overflow.
uint64_t frame_byte_count(int64_t width, int64_t height);

// Whether a picture of this size fits the library once padded to multiples of 8 x 4, exactly as
// the library decides for the padded size; the complaint about one that does not.
bool picture_size_ok(int64_t width, int64_t height);
std::string picture_size_error(int64_t width, int64_t height);

// RGB to a full-range frame and back with BT.601 coefficients (studio range for such frames).
Frame to_frame(const RgbImage& rgb);
RgbImage to_rgb(const Frame& frame);

// RGBA (bytes R, G, B, A, rows end to end) to a full-range frame keeping its alpha, and back, with
// the frame's alpha or 255 where it has none.
Frame from_rgba(const uint8_t* rgba, int width, int height);
Bytes to_rgba(const Frame& frame);

// The same samples with the chroma planes interleaved as V/U pairs (NV21), and back.
Bytes to_nv21(const Frame& frame);
Frame from_nv21(const uint8_t* nv21, int width, int height, bool full_range);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_PICTURE_H_
