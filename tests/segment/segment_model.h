// A SegmentationModel of a given size whose images and labels the tests set pixel by pixel.
#ifndef STY_TESTS_SEGMENT_SEGMENT_MODEL_H_
#define STY_TESTS_SEGMENT_SEGMENT_MODEL_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace sty::test {

struct Lab {
  uint8_t L, a, b;
};

// Owns a model created exactly as the frame API creates it, so the label-indexed arrays have their
// real extent under AddressSanitizer. Starts with no labels, no edges, regionCount 0, uniform Lab.
class SegmentModel {
 public:
  SegmentModel(int32_t w, int32_t h) {
    CS_CreateTrappedballSegmentation(&seg, w, h);
    const size_t n = static_cast<size_t>(w) * h;
    std::memset(seg.labels, 0, n * sizeof(int32_t));
    std::memset(seg.edgeMask, 0, n);
    std::memset(seg.color, 0, n * 3);
    fill_lab({100, 128, 128});
    seg.regionCount = 0;
  }
  ~SegmentModel() { CS_ClearSegmentationModel(&seg); }
  SegmentModel(const SegmentModel&) = delete;
  SegmentModel& operator=(const SegmentModel&) = delete;

  int32_t w() const { return seg.width; }
  int32_t h() const { return seg.height; }
  int32_t index(int32_t x, int32_t y) const { return y * seg.width + x; }
  int32_t& label(int32_t x, int32_t y) { return seg.labels[index(x, y)]; }
  uint8_t& edge(int32_t x, int32_t y) { return seg.edgeMask[index(x, y)]; }
  const uint8_t* lab_at(int32_t x, int32_t y) const { return seg.lab + 3 * index(x, y); }

  void set_lab(int32_t x, int32_t y, Lab v) {
    uint8_t* p = seg.lab + 3 * index(x, y);
    p[0] = v.L;
    p[1] = v.a;
    p[2] = v.b;
  }
  void fill_lab(Lab v) {
    for (int32_t y = 0; y < h(); ++y)
      for (int32_t x = 0; x < w(); ++x) set_lab(x, y, v);
  }
  void set_color(int32_t x, int32_t y, uint8_t c0, uint8_t c1, uint8_t c2) {
    uint8_t* p = seg.color + 3 * index(x, y);
    p[0] = c0;
    p[1] = c1;
    p[2] = c2;
  }
  // Lab sums of region label rebuilt from the pixels that carry it.
  void rebuild_region(int32_t label) {
    CS_InitLabmodel(&seg.regions[label]);
    for (int32_t i = 0; i < w() * h(); ++i)
      if (seg.labels[i] == label) CS_AddLabColor(&seg.regions[label], seg.lab + 3 * i);
  }
  // Marks every pixel of columns x0 ... x1 as an edge.
  void edge_columns(int32_t x0, int32_t x1) {
    for (int32_t y = 0; y < h(); ++y)
      for (int32_t x = x0; x <= x1; ++x) edge(x, y) = 255;
  }
  std::vector<int32_t> labels() const {
    return std::vector<int32_t>(seg.labels, seg.labels + static_cast<size_t>(w()) * h());
  }
  // One string per row, a character per pixel: '.' for 0, else '0' + value (values up to 9 and then
  // the characters after '9').
  static std::vector<std::string> picture(const int32_t* values, int32_t w, int32_t h) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
      std::string row;
      for (int32_t x = 0; x < w; ++x) {
        const int32_t v = values[y * w + x];
        row += v == 0 ? '.' : static_cast<char>('0' + v);
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> label_picture() const { return picture(seg.labels, w(), h()); }
  std::vector<std::string> ball_picture() const {
    std::vector<int32_t> v(seg.ballMask, seg.ballMask + static_cast<size_t>(w()) * h());
    return picture(v.data(), w(), h());
  }

  SegmentationModel seg{};
};

}  // namespace sty::test

#endif  // STY_TESTS_SEGMENT_SEGMENT_MODEL_H_
