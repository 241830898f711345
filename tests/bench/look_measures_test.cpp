// The look benchmark's measures on drawn pictures and masks whose answers are counted by hand.
#include "look_measures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using sty::bench::Mask;

constexpr int kW = 64, kH = 64;

Mask mask_of(const std::vector<std::pair<int, int>>& pixels) {
  Mask m(kW * kH, 0);
  for (const auto& [x, y] : pixels) m[y * kW + x] = 1;
  return m;
}

std::vector<std::pair<int, int>> line(int x0, int y0, int dx, int dy, int length) {
  std::vector<std::pair<int, int>> pixels;
  for (int k = 0; k < length; ++k) pixels.push_back({x0 + k * dx, y0 + k * dy});
  return pixels;
}

std::vector<std::pair<int, int>> joined(std::vector<std::vector<std::pair<int, int>>> parts) {
  std::vector<std::pair<int, int>> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(LookMeasures, InputEdgesAreStrongCentralDifferences) {
  std::vector<uint8_t> luma(kW * kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 10; x < kW; ++x) luma[y * kW + x] = x < 40 ? 100 : 120;  // a step, then a weak one
  }
  const Mask e = sty::bench::input_edges(luma.data(), kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      EXPECT_EQ(e[y * kW + x], y > 0 && y < kH - 1 && (x == 9 || x == 10)) << x << ", " << y;
    }
  }
}

TEST(LookMeasures, ColourBoundariesMarkTheLargestStepOfARamp) {
  const int w = 8, h = 1;
  const struct {
    std::vector<uint8_t> y, u, v;
    std::vector<uint8_t> boundary;
  } rows[] = {
      {{10, 10, 10, 20, 30, 30, 30, 30},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 1, 0, 0, 0, 0, 0}},  // a ramp of two equal steps: its first
      {{10, 10, 12, 30, 31, 31, 31, 31},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 1, 0, 0, 0, 0, 0}},  // 2, 18, 1: the largest step only
      {{50, 50, 50, 50, 50, 50, 50, 50},
       {9, 9, 9, 8, 8, 8, 8, 8},
       {3, 3, 3, 5, 5, 5, 5, 5},
       {0, 0, 1, 0, 0, 0, 0, 0}},  // chroma alone: 1 + 2
      {{50, 52, 50, 52, 50, 52, 50, 52},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0}},  // steps of 2: none
  };
  for (const auto& r : rows) {
    EXPECT_EQ(sty::bench::colour_boundaries(r.y.data(), r.u.data(), r.v.data(), w, h), r.boundary);
  }
}

// Nine treads of 8 pixels going down to the right, each joined to the next by a riser of 8 (the
// corners shared): 120 pixels, of which the first tread's 7 and the last one's 7 are no step.
TEST(LookMeasures, ZigzagCountsStairStepsOnly) {
  std::vector<std::vector<std::pair<int, int>>> stair;
  for (int k = 0; k <= 8; ++k) stair.push_back(line(7 * k, 7 * k, 1, 0, 8));
  for (int k = 0; k < 8; ++k) stair.push_back(line(7 * k + 7, 7 * k, 0, 1, 8));
  EXPECT_DOUBLE_EQ(sty::bench::zigzag_share(mask_of(joined(stair)), kW, kH), 106.0 / 120.0);
  // Fine steps of one pixel, the corners of a box, a straight line: no stair steps.
  std::vector<std::pair<int, int>> diagonal;
  for (int k = 0; k < 40; ++k) diagonal.push_back({k, k});
  const auto box = joined({line(10, 10, 1, 0, 20), line(10, 30, 1, 0, 20), line(10, 11, 0, 1, 19),
                           line(29, 11, 0, 1, 19)});
  for (const auto& pixels : {diagonal, box, line(0, 5, 1, 0, 60)}) {
    EXPECT_EQ(sty::bench::zigzag_share(mask_of(pixels), kW, kH), 0.0);
  }
}

TEST(LookMeasures, BlockyIsLongStraightBoundaryFarFromInputEdges) {
  const double per_pixel = 1e6 / (kW * kH);
  const Mask boundary = mask_of(joined({line(5, 10, 1, 0, 20), line(5, 40, 1, 0, 5)}));
  const struct {
    int edge_row;  // -1: none
    double blocky;
  } cases[] = {{-1, 20 * per_pixel}, {12, 0}, {13, 20 * per_pixel}, {8, 0}};
  for (const auto& c : cases) {
    const Mask edges = c.edge_row < 0 ? Mask(kW * kH, 0) : mask_of(line(0, c.edge_row, 1, 0, kW));
    EXPECT_DOUBLE_EQ(sty::bench::blocky_per_mp(boundary, edges, kW, kH), c.blocky) << c.edge_row;
  }
}

TEST(LookMeasures, AlignedIsTheShareOfBoundaryNextToAnInputEdge) {
  const Mask boundary = mask_of(line(10, 10, 1, 0, 10));
  const Mask edges = mask_of(joined({line(9, 11, 1, 0, 3), line(16, 9, 1, 0, 1)}));
  // Columns 10 and 11 below an edge pixel diagonally or straight, 15 ... 17 beside (16, 9).
  EXPECT_DOUBLE_EQ(sty::bench::aligned_share(boundary, edges, kW, kH), 0.6);
}

TEST(LookMeasures, SpecksAreSmallBlobsThirtyLevelsDarkerThanAroundThem) {
  std::vector<uint8_t> luma(kW * kH, 200);
  const auto fill = [&](int x0, int y0, int w, int h, uint8_t value) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) luma[y * kW + x] = value;
    }
  };
  fill(10, 10, 2, 2, 170);   // 30 below: a speck
  fill(30, 10, 4, 3, 150);   // 12 pixels: a speck
  fill(10, 30, 13, 1, 100);  // 13 pixels: a line
  fill(40, 30, 1, 1, 171);   // 29 below: not dark
  fill(50, 50, 2, 1, 0);     // a speck
  EXPECT_DOUBLE_EQ(sty::bench::specks_per_mp(luma.data(), kW, kH), 3 * 1e6 / (kW * kH));
}

}  // namespace
