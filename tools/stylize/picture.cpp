#include "picture.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>

#include <string>

#include "error.h"
#include "stylizeTamro/status.h"

namespace sty::tool {
namespace {

void check(int libyuv_status, const char* what) {
  if (libyuv_status != 0) throw Error(std::string("libyuv rejected the ") + what);
}

int64_t round_up(int64_t value, int64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

std::string size_text(int64_t width, int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RgbImage::RgbImage(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3) {}

Frame::Frame(int w, int h, bool full)
    : width(w), height(h), full_range(full), bytes(static_cast<size_t>(frame_byte_count(w, h))) {}

uint64_t frame_byte_count(int64_t width, int64_t height) {
  const uint64_t chroma =
      static_cast<uint64_t>((width + 1) / 2) * static_cast<uint64_t>((height + 1) / 2);
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) + 2 * chroma;
}

bool picture_size_ok(int64_t width, int64_t height) {
  // The library sees the picture padded to the next multiples of 8 and 4.
  return width > 0 && height > 0 && width <= STY_MAX_PIXELS && height <= STY_MAX_PIXELS &&
         round_up(width, 8) * round_up(height, 4) <= STY_MAX_PIXELS;
}

std::string picture_size_error(int64_t width, int64_t height) {
  std::string picture = "a picture of " + size_text(width, height);
  // Within the limit as it is, the picture is over it only once padded: name the padded size, or
  // the figures seem to contradict the message.
  if (width > 0 && height > 0 && width <= STY_MAX_PIXELS / height) {
    picture += ", " + size_text(round_up(width, 8), round_up(height, 4)) +
               " once rounded up to multiples of 8 x 4,";
  }
  return picture + " is outside the library's limit of " + std::to_string(STY_MAX_PIXELS) +
         " pixels";
}

Frame to_frame(const RgbImage& rgb) {
  Frame frame(rgb.width, rgb.height, true);
  check(libyuv::RAWToJ420(rgb.bytes.data(), rgb.width * 3, frame.y(), frame.width, frame.u(),
                          frame.chroma_width(), frame.v(), frame.chroma_width(), rgb.width,
                          rgb.height),
        "RGB to YUV conversion");
  return frame;
}

RgbImage to_rgb(const Frame& frame) {
  RgbImage rgb(frame.width, frame.height);
  const auto convert = frame.full_range ? libyuv::J420ToRAW : libyuv::I420ToRAW;
  check(convert(frame.y(), frame.width, frame.u(), frame.chroma_width(), frame.v(),
                frame.chroma_width(), rgb.bytes.data(), rgb.width * 3, frame.width, frame.height),
        "YUV to RGB conversion");
  return rgb;
}

// libyuv names packed pixels by their 32-bit value: its ABGR is the bytes R, G, B, A; alpha is the
// fourth byte in its ARGB and ABGR alike.
Frame from_rgba(const uint8_t* rgba, int width, int height) {
  Frame frame(width, height, true);
  frame.alpha.resize(static_cast<size_t>(width) * height);
  check(libyuv::ABGRToJ420(rgba, width * 4, frame.y(), width, frame.u(), frame.chroma_width(),
                           frame.v(), frame.chroma_width(), width, height),
        "RGBA to YUV conversion");
  check(libyuv::ARGBExtractAlpha(rgba, width * 4, frame.alpha.data(), width, width, height),
        "alpha of the RGBA frame");
  return frame;
}

Bytes to_rgba(const Frame& frame) {
  Bytes rgba(static_cast<size_t>(frame.width) * frame.height * 4);
  const auto convert = frame.full_range ? libyuv::J420ToABGR : libyuv::I420ToABGR;
  check(convert(frame.y(), frame.width, frame.u(), frame.chroma_width(), frame.v(),
                frame.chroma_width(), rgba.data(), frame.width * 4, frame.width, frame.height),
        "YUV to RGBA conversion");
  if (!frame.alpha.empty()) {
    check(libyuv::ARGBCopyYToAlpha(frame.alpha.data(), frame.width, rgba.data(), frame.width * 4,
                                   frame.width, frame.height),
          "alpha of the RGBA frame");
  }
  return rgba;
}

Bytes to_nv21(const Frame& frame) {
  Bytes nv21(frame.bytes.size());
  uint8_t* vu = nv21.data() + static_cast<size_t>(frame.width) * frame.height;
  check(libyuv::I420ToNV21(frame.y(), frame.width, frame.u(), frame.chroma_width(), frame.v(),
                           frame.chroma_width(), nv21.data(), frame.width, vu,
                           2 * frame.chroma_width(), frame.width, frame.height),
        "I420 to NV21 conversion");
  return nv21;
}

Frame from_nv21(const uint8_t* nv21, int width, int height, bool full_range) {
  Frame frame(width, height, full_range);
  const uint8_t* vu = nv21 + static_cast<size_t>(width) * height;
  check(libyuv::NV21ToI420(nv21, width, vu, 2 * frame.chroma_width(), frame.y(), width, frame.u(),
                           frame.chroma_width(), frame.v(), frame.chroma_width(), width, height),
        "NV21 to I420 conversion");
  return frame;
}

}  // namespace sty::tool
