// Pictures of any size in every layout a host hands the context API, each in its own buffer with
// guard bytes in its padding and around it.
#ifndef STY_TESTS_STYLIZE_PICTURES_H_
#define STY_TESTS_STYLIZE_PICTURES_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "stylizeTamro/context.h"

namespace sty::test {

// A camera layout: row padding and the chroma arrangement.
struct Layout {
  const char* name;
  int y_pad;         // bytes after each luma row
  int uv_pad;        // bytes after each chroma row
  int pixel_stride;  // 1: U and V samples side by side in their rows; 2: every other byte
  bool v_first;      // V plane (or V sample of a pair) first
  bool apart;        // with pixel stride 2: U and V in separate planes instead of pairs
};

inline constexpr Layout kLayouts[] = {
    {"I420", 0, 0, 1, false, false},
    {"YV12", 0, 0, 1, true, false},
    {"NV12", 0, 0, 2, false, false},
    {"NV21", 0, 0, 2, true, false},
    {"YUV_420_888 VU", 64, 64, 2, true, false},
    {"YUV_420_888 UV", 64, 64, 2, false, false},
    {"padded planar", 32, 16, 1, false, false},
    {"pixel stride 2, planes apart", 16, 8, 2, false, true},
};

inline constexpr uint8_t kGuard = 0xA5;

// Samples of a chroma row or column of a picture whose luma side is side.
inline int chroma_side(int side) { return (side + 1) / 2; }

// Bytes of a packed I420 picture of w x h.
inline size_t i420_size(int w, int h) {
  return static_cast<size_t>(w) * h + 2 * static_cast<size_t>(chroma_side(w)) * chroma_side(h);
}

struct Picture {
  std::vector<uint8_t> bytes;
  StyImage image{};
};

// A picture of w x h in layout l, every byte the guard; the lengths reach to the guard margin after
// the planes.
Picture make_picture(const Layout& l, int w, int h);

// Writes a packed I420 picture of the image's size into its planes; reads them back.
void write_i420(const std::vector<uint8_t>& i420, const StyImage& d);
std::vector<uint8_t> read_i420(const StyImage& d);

// Every byte of the picture's buffer outside its samples still holds the guard.
bool guards_intact(const Picture& p);

struct ContextDeleter {
  void operator()(StyContext* c) const { sty_destroy(c); }
};
using ContextPtr = std::unique_ptr<StyContext, ContextDeleter>;

// One I420 frame of w x h through a context in style, into a new buffer.
std::vector<uint8_t> process_i420(StyContext* c, const std::vector<uint8_t>& frame, int w, int h,
                                  int style);

}  // namespace sty::test

#endif  // STY_TESTS_STYLIZE_PICTURES_H_
