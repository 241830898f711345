// The threshold estimate: the single-precision rescaling and the 90th percentile.
#include "edges/threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stylizeTamro/edges.h"
#include "support/test_support.h"

namespace {

struct ThresholdModel {
  std::vector<uint8_t> smooth, strength;
  StylizationModel m{};

  ThresholdModel(int width, int height) : smooth(width * height), strength(width * height) {
    m.width = width;
    m.height = height;
    m.smoothLuma = smooth.data();
    m.edgeStrength = strength.data();
  }
};

TEST(Threshold, FlatFrameIsZero) {
  ThresholdModel t(16, 12);
  const std::vector<uint8_t> frame(16 * 12 * 3 / 2, 77);
  EXPECT_EQ(CS_ComputeStylizationThershold(&t.m, frame.data()), 0);
  EXPECT_EQ(t.strength, std::vector<uint8_t>(16 * 12, 0));
}

TEST(Threshold, SingleDotRescalesAndTakesTheNinetiethPercentile) {
  ThresholdModel t(9, 9);
  std::vector<uint8_t> frame(81 * 3 / 2, 128);
  std::fill(frame.begin(), frame.begin() + 81, 0);
  frame[4 * 9 + 4] = 255;
  // Running totals 69, 71, 72 at levels 0, 12, 18; 74 > 72.9 at level 62.
  EXPECT_EQ(CS_ComputeStylizationThershold(&t.m, frame.data()), 62);
  const int expected[4][3] = {{118, 186, 118}, {223, 254, 223}, {62, 68, 62}, {12, 18, 12}};
  int nonzero = 0;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = y >= 3 && y <= 6 && x >= 3 && x <= 5;
      const int want = inside ? expected[y - 3][x - 3] : 0;
      EXPECT_EQ(t.strength[y * 9 + x], want) << "(" << x << ", " << y << ")";
      nonzero += t.strength[y * 9 + x] != 0;
    }
  }
  EXPECT_EQ(nonzero, 12);
}

// 255 / M rounded to single precision falls just short for these maxima.
TEST(Threshold, StrongestEdgeLandsOn254ForTheseMaxima) {
  const std::vector<int> short_of_255 = {7,   14,  28,  41,  56,  63,  82,  91,  101, 112, 113,
                                         119, 123, 126, 163, 164, 182, 191, 197, 202, 207, 209,
                                         223, 224, 226, 229, 233, 237, 238, 239, 246, 252};
  for (int m = 1; m < 256; ++m) {
    uint8_t strength[3] = {static_cast<uint8_t>(m), 0, static_cast<uint8_t>(m / 2)};
    sty::edges::rescale_strengths(strength, 3, static_cast<uint8_t>(m));
    const bool short_one =
        std::find(short_of_255.begin(), short_of_255.end(), m) != short_of_255.end();
    EXPECT_EQ(strength[0], short_one ? 254 : 255) << "M = " << m;
    EXPECT_EQ(strength[1], 0);
    EXPECT_LE(strength[2], 128) << "M = " << m;
  }
  uint8_t none[2] = {0, 0};
  sty::edges::rescale_strengths(none, 2, 0);
  EXPECT_EQ(none[0], 0);
}

// On a real frame the result is the first level holding more than 90 % of the pixels.
TEST(Threshold, RealFrameResultIsTheFirstLevelAboveTheLimit) {
  const sty::test::Video video = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_FALSE(video.frames.empty());
  const int w = video.width, h = video.height;
  ThresholdModel t(w, h);
  const int level = CS_ComputeStylizationThershold(&t.m, video.frames[0].data());
  ASSERT_GT(level, 0);
  const double limit = w * 0.9 * h;
  const auto at_or_below = [&](int l) {
    return std::count_if(t.strength.begin(), t.strength.end(), [l](uint8_t s) { return s <= l; });
  };
  EXPECT_GT(static_cast<double>(at_or_below(level)), limit);
  EXPECT_LE(static_cast<double>(at_or_below(level - 1)), limit);
  EXPECT_EQ(*std::max_element(t.strength.begin(), t.strength.end()) >= 254, true);
}

}  // namespace
