#include "stylizer.h"

#include <string>

#include "error.h"
#include "stylizeTamro/stylize.h"

namespace sty::tool {
namespace {

int round_up(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

std::string status_text(int32_t status) {
  switch (status) {
    case STY_ERR_NOT_INITIALISED:
      return "not initialised";
    case STY_ERR_NULL_FRAME:
      return "no frame";
    case STY_ERR_SIZE_MISMATCH:
      return "frame size differs from the initialised one";
    case STY_ERR_BAD_STYLE:
      return "style outside 0 ... 8";
    case STY_ERR_NO_MEMORY:
      return "out of memory";
    default:
      return "error " + std::to_string(status);
  }
}

}  // namespace

Stylizer::Stylizer(int width, int height, Layout layout)
    : width_(width),
      height_(height),
      padded_width_(round_up(width, 8)),
      padded_height_(round_up(height, 4)),
      layout_(layout) {
  if (!picture_size_ok(width, height)) throw Error(picture_size_error(width, height));
  if (!Init_Stylization(padded_width_, padded_height_)) {
    throw Error("the library cannot process " + std::to_string(padded_width_) + "x" +
                std::to_string(padded_height_) + " frames (out of memory?)");
  }
}

Stylizer::~Stylizer() { Clear_Stylization(); }

Frame Stylizer::process(const Frame& frame, int style) {
  if (frame.width != width_ || frame.height != height_) {
    throw Error("frame size changed from " + std::to_string(width_) + "x" +
                std::to_string(height_) + " to " + std::to_string(frame.width) + "x" +
                std::to_string(frame.height));
  }
  const bool padded = padded_width_ != width_ || padded_height_ != height_;
  Frame work = padded ? pad_frame(frame, padded_width_, padded_height_) : frame;

  int32_t status = STY_OK;
  if (layout_ == Layout::kI420) {
    status = Processing_Stylization(work.bytes.data(), padded_width_, padded_height_, style,
                                    STY_FORMAT_I420);
  } else {
    Bytes nv21 = to_nv21(work);
    status = Processing_Stylization(nv21.data(), padded_width_, padded_height_, style, 0);
    work = from_nv21(nv21.data(), padded_width_, padded_height_, work.full_range);
  }
  if (status != STY_OK) throw Error("the library rejected a frame: " + status_text(status));
  return padded ? crop_frame(work, width_, height_) : work;
}

}  // namespace sty::tool
