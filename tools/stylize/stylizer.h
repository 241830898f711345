// A library context for pictures of any size.
#ifndef STY_TOOLS_STYLIZE_STYLIZER_H_
#define STY_TOOLS_STYLIZE_STYLIZER_H_

#include "picture.h"

struct StyContext;

namespace sty::tool {

// Which layout the library is handed.
enum class Layout { kNv21, kI420 };

constexpr int kStyleCount = 9;

// One library context for one stream of pictures of one size, any size the library takes; every
// result has its input's size. steady turns on the library's steady video mode, refine its refined
// look.
class Stylizer {
 public:
  Stylizer(int width, int height, Layout layout, bool steady = false, bool refine = false);
  ~Stylizer();
  Stylizer(const Stylizer&) = delete;
  Stylizer& operator=(const Stylizer&) = delete;

  // The stylized frame; consecutive frames share the context's frame-to-frame memory.
  Frame process(const Frame& frame, int style);
  // The stylized photo, converted to YUV and back by the library itself (as libyuv's J420
  // conversions do).
  RgbImage process(const RgbImage& photo, int style);
  // Forgets the frames so far: the next one comes out as the first of a new stream.
  void reset();

 private:
  // Throws unless width x height is the context's size.
  void check_size(int width, int height) const;

  int width_;
  int height_;
  Layout layout_;
  StyContext* context_;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_STYLIZER_H_
