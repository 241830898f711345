// Smoothing, edge strengths and the darkening of the output luma.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stylizeTamro/edges.h"
#include "support/test_support.h"

namespace {

// A StylizationModel with just what the edge overlay uses, the pipeline's curve included.
struct EdgeModel {
  std::vector<uint8_t> smooth, strength, curve;
  StylizationModel m{};

  EdgeModel(int width, int height) : smooth(width * height), strength(width * height), curve(256) {
    m.width = width;
    m.height = height;
    m.smoothLuma = smooth.data();
    m.edgeStrength = strength.data();
    m.edgeMapArray = curve.data();
    CS_ComputeEdgeMapArray(&m, 20);
  }
  uint8_t at(const std::vector<uint8_t>& plane, int x, int y) const {
    return plane[y * m.width + x];
  }
  uint8_t strongest() const { return *std::max_element(strength.begin(), strength.end()); }
};

// 9 x 9 black plane with a single 255 at (4, 4).
std::vector<uint8_t> dot_plane() {
  std::vector<uint8_t> plane(81, 0);
  plane[4 * 9 + 4] = 255;
  return plane;
}

TEST(Smooth, SingleDotSpreadsOneRowUpAndTrailsDown) {
  const std::vector<uint8_t> src = dot_plane();
  std::vector<uint8_t> dst(81, 0xCC);
  CS_GaussianSmooth(src.data(), dst.data(), 9, 9);
  const int column4[9] = {0, 0, 0, 30, 56, 15, 4, 1, 1};
  for (int y = 0; y < 9; ++y) EXPECT_EQ(dst[y * 9 + 4], column4[y]) << "row " << y;
  const int row4[3] = {36, 56, 36}, row3[3] = {19, 30, 19};
  for (int x = 3; x <= 5; ++x) {
    EXPECT_EQ(dst[4 * 9 + x], row4[x - 3]) << "column " << x;
    EXPECT_EQ(dst[3 * 9 + x], row3[x - 3]) << "column " << x;
  }
  for (int y = 0; y < 9; ++y) {  // border columns copied from the column inside
    EXPECT_EQ(dst[y * 9], dst[y * 9 + 1]);
    EXPECT_EQ(dst[y * 9 + 8], dst[y * 9 + 7]);
  }
}

struct FlatCase {
  const char* name;
  int value;
  int top_rows;  // rows 0 and 1
  int other_rows;
};

class SmoothFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(SmoothFlat, LosesALittleMoreBelowTheTopRows) {
  const FlatCase& c = GetParam();
  const int w = 7, h = 6;
  const std::vector<uint8_t> src(w * h, static_cast<uint8_t>(c.value));
  std::vector<uint8_t> dst(w * h);
  CS_GaussianSmooth(src.data(), dst.data(), w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(dst[y * w + x], y < 2 ? c.top_rows : c.other_rows) << "(" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Smooth, SmoothFlat,
                         ::testing::Values(FlatCase{"White", 255, 253, 252},
                                           FlatCase{"Grey100", 100, 98, 98},
                                           FlatCase{"Black", 0, 0, 0}),
                         [](const ::testing::TestParamInfo<FlatCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(AdaptiveEdge, DotStrengthsAndDarkening) {
  EdgeModel e(9, 9);
  const std::vector<uint8_t> frame = dot_plane();
  std::vector<uint8_t> out(81 * 3 / 2, 200);
  CS_AdapativeEdge(&e.m, frame.data(), out.data());
  EXPECT_EQ(e.at(e.strength, 4, 4), 41);
  EXPECT_EQ(e.at(e.strength, 4, 3), 30);
  EXPECT_EQ(e.at(e.strength, 4, 5), 11);
  EXPECT_EQ(e.strongest(), 41);
  // The strongest edge maps to 41 * 6 = 246, black; no edge keeps (200 * 254) >> 8.
  EXPECT_EQ(e.at(out, 4, 4), 0);
  for (int i = 0; i < 9; ++i) {  // the outer two rows and columns never have a strength
    for (int j : {0, 1, 7, 8}) {
      EXPECT_EQ(e.at(out, i, j), 198) << "(" << i << ", " << j << ")";
      EXPECT_EQ(e.at(out, j, i), 198) << "(" << j << ", " << i << ")";
    }
  }
}

TEST(AdaptiveEdge, FlatFrameScalesLumaByTheFirstWeightOnly) {
  const int w = 8, h = 8, n = w * h;
  EdgeModel e(w, h);
  const std::vector<uint8_t> frame(n * 3 / 2, 90);
  std::vector<uint8_t> out(n * 3 / 2);
  for (int i = 0; i < n * 3 / 2; ++i) out[i] = static_cast<uint8_t>(i * 37);
  out[0] = 255;
  out[1] = 128;
  out[2] = 1;
  const std::vector<uint8_t> before = out, curve_before = e.curve;
  CS_AdapativeEdge(&e.m, frame.data(), out.data());
  EXPECT_EQ(e.strongest(), 0);
  EXPECT_EQ(out[0], 253);
  EXPECT_EQ(out[1], 127);
  EXPECT_EQ(out[2], 0);
  for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], (before[i] * 254) >> 8) << "luma " << i;
  for (int i = n; i < n * 3 / 2; ++i) ASSERT_EQ(out[i], before[i]) << "chroma " << i - n;
  EXPECT_EQ(frame, std::vector<uint8_t>(n * 3 / 2, 90));
  EXPECT_EQ(e.curve, curve_before);
}

struct PowerCase {
  const char* name;
  int bright;     // value of the rows from 5 down, black above
  int strongest;  // the frame's strongest edge that results
};

class AdaptiveEdgePowerOfTwo : public ::testing::TestWithParam<PowerCase> {};

// For M = 2^k the strongest pixels reach index M * (256 / M) = 256: they use the last weight (0)
// and neither wrap to the first nor read past the curve.
TEST_P(AdaptiveEdgePowerOfTwo, StrongestPixelsTurnBlack) {
  const PowerCase& c = GetParam();
  const int w = 12, h = 12, n = w * h;
  EdgeModel e(w, h);
  std::vector<uint8_t> frame(n * 3 / 2, 128);
  for (int i = 0; i < n; ++i) frame[i] = i / w >= 5 ? static_cast<uint8_t>(c.bright) : 0;
  std::vector<uint8_t> out(n * 3 / 2, 255);
  CS_AdapativeEdge(&e.m, frame.data(), out.data());
  ASSERT_EQ(e.strongest(), c.strongest);
  int black = 0;
  for (int i = 0; i < n; ++i) {
    if (e.strength[i] == c.strongest) {
      EXPECT_EQ(out[i], 0) << "pixel " << i;
      ++black;
    }
  }
  EXPECT_GT(black, 0);
}

INSTANTIATE_TEST_SUITE_P(AdaptiveEdge, AdaptiveEdgePowerOfTwo,
                         ::testing::Values(PowerCase{"M2", 4, 2}, PowerCase{"M4", 8, 4},
                                           PowerCase{"M8", 17, 8}, PowerCase{"M16", 32, 16},
                                           PowerCase{"M32", 63, 32}, PowerCase{"M64", 125, 64},
                                           PowerCase{"M128", 251, 128}),
                         [](const ::testing::TestParamInfo<PowerCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(AdaptiveEdge, RealFrameGolden) {
  const sty::test::Video video = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_FALSE(video.frames.empty());
  EdgeModel e(video.width, video.height);
  const std::vector<uint8_t> frame =
      sty::test::i420_to_nv21(video.frames[0], video.width, video.height);
  std::vector<uint8_t> out = frame;
  CS_AdapativeEdge(&e.m, frame.data(), out.data());
  EXPECT_EQ(sty::test::digest(out), "3e31f4afd0f7c67a");
  EXPECT_EQ(sty::test::digest(e.strength), "b146f0a1c0daa39a");
}

TEST(EdgeTables, MaxDistIsTheReciprocalOf256) {
  EXPECT_EQ(MAX_DIST_Table[0], 1);
  EXPECT_EQ(MAX_DIST_Table[1], 255);
  for (int i = 2; i < 256; ++i) EXPECT_EQ(MAX_DIST_Table[i], 256 / i) << "entry " << i;
  EXPECT_EQ(Gaussion_Tem[0], 72);
  EXPECT_EQ(Gaussion_Tem[1], 111);
  EXPECT_EQ(Gaussion_Tem[2], 72);
}

}  // namespace
