#include "stylizer.h"

#include <string>

#include "error.h"
#include "stylizeTamro/context.h"

namespace sty::tool {

namespace {

[[noreturn]] void rejected(int status) {
  throw Error(std::string("the library rejected a frame: ") + sty_status_text(status));
}

}  // namespace

Stylizer::Stylizer(int width, int height, Layout layout, bool steady, bool refine)
    : width_(width), height_(height), layout_(layout) {
  if (!picture_size_ok(width, height)) throw Error(picture_size_error(width, height));
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = steady ? 1 : 0;
  options.refine = refine ? 1 : 0;
  int status = STY_OK;
  context_ = sty_create(width, height, &options, &status);
  if (!context_) {
    throw Error("the library cannot process " + std::to_string(width) + "x" +
                std::to_string(height) + " frames: " + sty_status_text(status));
  }
}

Stylizer::~Stylizer() { sty_destroy(context_); }

void Stylizer::reset() { sty_reset(context_); }

void Stylizer::check_size(int width, int height) const {
  if (width != width_ || height != height_) {
    throw Error("frame size changed from " + std::to_string(width_) + "x" +
                std::to_string(height_) + " to " + std::to_string(width) + "x" +
                std::to_string(height));
  }
}

Frame Stylizer::process(const Frame& frame, int style) {
  check_size(frame.width, frame.height);
  // In place, in the layout the library is handed.
  Frame work = frame;
  Bytes nv21;
  uint8_t* data = work.bytes.data();
  size_t length = work.bytes.size();
  int layout = STY_LAYOUT_I420;
  if (layout_ == Layout::kNv21) {
    nv21 = to_nv21(work);
    data = nv21.data();
    length = nv21.size();
    layout = STY_LAYOUT_NV21;
  }
  StyImage image;
  int status = sty_image_packed(&image, data, length, width_, height_, layout);
  if (status == STY_OK) status = sty_process(context_, &image, &image, style);
  if (status != STY_OK) rejected(status);
  if (layout_ == Layout::kNv21) {
    work.bytes = from_nv21(nv21.data(), width_, height_, work.full_range).bytes;  // alpha stays
  }
  return work;
}

RgbImage Stylizer::process(const RgbImage& photo, int style) {
  check_size(photo.width, photo.height);
  RgbImage work = photo;
  const int32_t stride = work.width * 3;
  const StyRgbImage image{work.width, work.height, work.bytes.data(),
                          stride,     STY_RGB24,   work.bytes.size()};
  const int status = sty_process_rgb(context_, &image, &image, style);
  if (status != STY_OK) rejected(status);
  return work;
}

}  // namespace sty::tool
