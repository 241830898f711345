// The library's frame API for pictures of any size.
#ifndef STY_TOOLS_STYLIZE_STYLIZER_H_
#define STY_TOOLS_STYLIZE_STYLIZER_H_

#include "picture.h"

namespace sty::tool {

// Which layout the library is handed.
enum class Layout { kNv21, kI420 };

constexpr int kStyleCount = 9;

// Holds the library's state for one picture size: the library keeps one set of globals per process,
// so only one Stylizer may exist at a time. Frames whose sides are not multiples of 8 x 4 are
// padded by edge replication for the library and cropped back, so every result has its input's
// size.
class Stylizer {
 public:
  Stylizer(int width, int height, Layout layout);
  ~Stylizer();
  Stylizer(const Stylizer&) = delete;
  Stylizer& operator=(const Stylizer&) = delete;

  // The stylized frame; consecutive frames share the library's frame-to-frame memory.
  Frame process(const Frame& frame, int style);

 private:
  int width_;
  int height_;
  int padded_width_;
  int padded_height_;
  Layout layout_;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_STYLIZER_H_
