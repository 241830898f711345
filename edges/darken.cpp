// Adaptive edge darkening: the output luma weighted by the curve at the input's edge strengths.
#include "edges/darken.h"

#include <cstring>

#include "stylizeTamro/edges.h"

// 256 / i without a division per frame; entry 1 is 255 so that a strength of 1 stays a byte index.
// clang-format off
const uint8_t MAX_DIST_Table[256] = {
      1, 255, 128,  85,  64,  51,  42,  36,  32,  28,  25,  23,  21,  19,  18,  17,
     16,  15,  14,  13,  12,  12,  11,  11,  10,  10,   9,   9,   9,   8,   8,   8,
      8,   7,   7,   7,   7,   6,   6,   6,   6,   6,   6,   5,   5,   5,   5,   5,
      5,   5,   5,   5,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,
      4,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,
      3,   3,   3,   3,   3,   3,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
};
// clang-format on

// The weights sum to 255 and results shift by 8: every pass darkens slightly (flat 255 gives 254).
const int32_t Gaussion_Tem[3] = {72, 111, 72};

namespace {

// (72 a + 111 b + 72 c) >> 8; at most 255 * 255, so any int holds it.
inline uint8_t smooth3(int32_t a, int32_t b, int32_t c) {
  const int32_t sum = Gaussion_Tem[0] * a + Gaussion_Tem[1] * b + Gaussion_Tem[2] * c;
  return static_cast<uint8_t>(sum >> 8);
}

}  // namespace

namespace sty::edges {

uint8_t measure_edge_strength(const uint8_t* smooth, uint8_t* strength, int32_t width,
                              int32_t height) {
  uint8_t strongest = 0;
  for (int32_t y = 2; y <= height - 3; ++y) {
    for (int32_t x = 2; x <= width - 3; ++x) {
      const int32_t i = y * width + x;
      const int32_t centre = smooth[i];
      int32_t drop = 0;  // brighter neighbours give no strength
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t fall = centre - smooth[i + dy[k] * width + dx[k]];
        if (fall > drop) drop = fall;
      }
      strength[i] = static_cast<uint8_t>(drop);
      if (drop > strongest) strongest = static_cast<uint8_t>(drop);
    }
  }
  return strongest;
}

}  // namespace sty::edges

void CS_GaussianSmooth(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  const int32_t w = width;
  const int32_t h = height;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * w;
    uint8_t* d = dst + y * w;
    for (int32_t x = 1; x <= w - 2; ++x) d[x] = smooth3(s[x - 1], s[x], s[x + 1]);
  }
  // In place and top to bottom: the upper tap sees the row this pass has just rewritten, the lower
  // tap the horizontal result. Columns are independent, so going row by row changes nothing.
  for (int32_t y = 1; y <= h - 2; ++y) {
    uint8_t* d = dst + y * w;
    for (int32_t x = 1; x <= w - 2; ++x) d[x] = smooth3(d[x - w], d[x], d[x + w]);
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * w;
    d[0] = d[1];
    d[w - 1] = d[w - 2];
  }
  std::memcpy(dst, dst + w, static_cast<size_t>(w));
  std::memcpy(dst + (h - 1) * w, dst + (h - 2) * w, static_cast<size_t>(w));
}

void CS_AdapativeEdge(const StylizationModel* style, const uint8_t* frame, uint8_t* out) {
  const int32_t w = style->width;
  const int32_t h = style->height;
  const int32_t n = w * h;
  CS_GaussianSmooth(frame, style->smoothLuma, w, h);
  std::memset(style->edgeStrength, 0, static_cast<size_t>(n));
  const uint8_t strongest =
      sty::edges::measure_edge_strength(style->smoothLuma, style->edgeStrength, w, h);
  // Scales the strongest edge to about 256 (129 ... 256); a strength of exactly 256 uses entry 255.
  const int32_t scale = MAX_DIST_Table[strongest];
  const uint8_t* curve = style->edgeMapArray;
  for (int32_t i = 0; i < n; ++i) {
    int32_t index = style->edgeStrength[i] * scale;
    if (index > 255) index = 255;
    out[i] = static_cast<uint8_t>((out[i] * curve[index]) >> 8);
  }
}
