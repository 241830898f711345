// The steady mode's decisions on small made-up frames: which colours a still block keeps when
// the segmentation paints it anew, and the outline noise that the camera's noise and the frame's
// contrast set.
#include "steady/hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 16;  // of the reduced frame
constexpr int32_t kHeight = 8;
constexpr size_t kLuma = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kFrame = kLuma * 3 / 2;

// A steady state and the model planes it reads: the reduced input and the painted frame.
struct Hold {
  std::vector<uint8_t> input = std::vector<uint8_t>(kFrame);
  std::vector<uint8_t> painted = std::vector<uint8_t>(kFrame * 2);
  StylizationModel model{};
  sty::steady::SteadyState state{};

  Hold() {
    model.smallWidth = kWidth;
    model.smallHeight = kHeight;
    model.smallFrame = input.data();
    model.paintedFrame = painted.data();
    EXPECT_TRUE(sty::steady::create(&state, 2 * kWidth, 2 * kHeight));
  }
  ~Hold() { sty::steady::release(&state); }

  // Luma everywhere (plus, where wave is set, +wave and -wave on alternate samples: noise that
  // moves each 2 x 2 block by 4 * wave), and one V/U pair everywhere.
  static void fill(std::vector<uint8_t>& frame, int luma, int v, int u, int wave = 0) {
    for (size_t i = 0; i < kLuma; ++i)
      frame[i] = static_cast<uint8_t>(luma + (i % 2 ? wave : -wave));
    for (size_t i = kLuma; i < kFrame; i += 2) {
      frame[i] = static_cast<uint8_t>(v);
      frame[i + 1] = static_cast<uint8_t>(u);
    }
  }
  bool next() { return sty::steady::hold_colours(&state, &model, 0); }
};

// A still block keeps what it shows while the segmentation paints it up to 64 levels of luma and
// 48 of chroma away (a region that moves elsewhere must not drag it along) and follows a larger
// change; a block whose input moves follows at once, while its V/U pair stays as long as only its
// luma moves, by up to 96 over its four samples.
TEST(SteadyHold, StillBlocksKeepTheirColourUnlessPaintedFarFromIt) {
  const struct {
    int luma_change, chroma_change, input_move;
    bool luma_kept, chroma_kept;
  } cases[] = {
      {40, 0, 0, true, true},    {64, 0, 0, true, true},    {80, 0, 0, false, true},
      {0, 40, 0, true, true},    {0, 48, 0, true, true},    {0, 60, 0, true, false},
      {40, 40, 10, false, true}, {40, 20, 24, false, true}, {40, 20, 25, false, false},
  };
  for (const auto& c : cases) {
    Hold hold;
    Hold::fill(hold.input, 100, 128, 128);
    Hold::fill(hold.painted, 120, 140, 110);
    ASSERT_TRUE(hold.next());
    // The input moves in one block only (columns 4 and 5 of rows 0 and 1): a move everywhere would
    // be a scene cut.
    Hold::fill(hold.input, 100, 128, 128);
    for (size_t i : {4, 5, 4 + kWidth, 5 + kWidth})
      hold.input[i] = static_cast<uint8_t>(100 + c.input_move);
    Hold::fill(hold.painted, 120 + c.luma_change, 140 + c.chroma_change, 110);
    ASSERT_FALSE(hold.next());
    const std::string where = "luma " + std::to_string(c.luma_change) + " chroma " +
                              std::to_string(c.chroma_change) + " input " +
                              std::to_string(c.input_move);
    EXPECT_EQ(hold.painted[5 + kWidth], c.luma_kept ? 120 : 120 + c.luma_change) << where;
    EXPECT_EQ(hold.painted[kLuma + 4], c.chroma_kept ? 140 : 140 + c.chroma_change) << where;
    EXPECT_EQ(hold.painted[kLuma + 5], 110) << where;
  }
}

// The outline noise is the camera's noise (the mean change of still blocks) in steps of the
// outline scale, one level for each 30, to the nearest, within 2 ... 5: a weak strongest edge
// turns the same noise into more levels.
TEST(SteadyHold, OutlineNoiseGrowsWithNoiseOverTheStrongestEdge) {
  const struct {
    int wave;  // each block's input moves by 4 * wave
    uint8_t strongest;
    int32_t outline_noise;
  } cases[] = {
      {1, 97, 2}, {6, 97, 2}, {1, 20, 2}, {1, 10, 3}, {2, 20, 3}, {2, 10, 5}, {6, 10, 5},
  };
  for (const auto& c : cases) {
    Hold hold;
    Hold::fill(hold.input, 100, 128, 128);
    Hold::fill(hold.painted, 120, 140, 110);
    ASSERT_TRUE(hold.next());
    EXPECT_EQ(hold.state.outline_noise, 2);
    hold.state.strongest = c.strongest;
    Hold::fill(hold.input, 100, 128, 128, c.wave);
    ASSERT_FALSE(hold.next());
    EXPECT_EQ(hold.state.outline_noise, c.outline_noise)
        << "noise " << 4 * c.wave << " strongest " << int{c.strongest};
  }
}

// The noise is followed at a quarter a frame: once it stops, the outline noise falls back over a
// few frames, not at once (a frame's own noise does not swing the holds).
TEST(SteadyHold, TheNoiseIsFollowedAtAQuarterAFrame) {
  Hold hold;
  Hold::fill(hold.input, 100, 128, 128);
  Hold::fill(hold.painted, 120, 140, 110);
  ASSERT_TRUE(hold.next());
  hold.state.strongest = 10;
  std::vector<int32_t> outline_noise;
  for (int wave : {2, 0, 0, 0, 0}) {
    Hold::fill(hold.input, 100, 128, 128, wave);
    ASSERT_FALSE(hold.next());
    outline_noise.push_back(hold.state.outline_noise);
  }
  EXPECT_EQ(outline_noise, (std::vector<int32_t>{5, 5, 4, 3, 2}));
}

// A camera whose outline noise is 4 or more moves still blocks by more: a block stays still up to
// 32 over its four luma samples and calm up to 48 there, where it is 24 and 36 elsewhere.
TEST(SteadyHold, ANoisyCameraHasWiderStillAndCalmBounds) {
  const struct {
    int wave;
    int32_t outline_noise;
    int move;  // of each of the block's four luma samples
    bool kept, calm;
  } cases[] = {
      {1, 3, 6, true, true},    {1, 3, 7, false, true}, {1, 3, 10, false, false},
      {2, 5, 8, true, true},    {2, 5, 9, false, true}, {2, 5, 12, false, true},
      {2, 5, 13, false, false},
  };
  for (const auto& c : cases) {
    Hold hold;
    Hold::fill(hold.input, 100, 128, 128);
    Hold::fill(hold.painted, 120, 140, 110);
    ASSERT_TRUE(hold.next());
    hold.state.strongest = 10;
    // The block of columns 4 and 5 in rows 2 and 3, on a row of blocks the noise measure skips.
    Hold::fill(hold.input, 100, 128, 128, c.wave);
    for (size_t i : {4 + 2 * kWidth, 5 + 2 * kWidth, 4 + 3 * kWidth, 5 + 3 * kWidth})
      hold.input[i] = static_cast<uint8_t>(100 + c.move);
    Hold::fill(hold.painted, 160, 140, 110);
    ASSERT_FALSE(hold.next());
    ASSERT_EQ(hold.state.outline_noise, c.outline_noise);
    const std::string where =
        "outline noise " + std::to_string(c.outline_noise) + " moved " + std::to_string(4 * c.move);
    EXPECT_EQ(hold.painted[5 + 3 * kWidth], c.kept ? 120 : 160) << where;
    EXPECT_EQ(hold.state.calm[2 * kWidth + 2 * 4], c.calm ? 0xFF : 0) << where;
  }
}

// Where the outline noise is 4 or more, a calm edge whose strength leaves the noise band trails it
// by the outline noise instead of jumping to it: the new strength is then mostly noise too. Below
// that, the strength is followed at once.
TEST(SteadyHold, ANoisyCameraTrailsTheStrengthsOfCalmEdges) {
  const struct {
    int wave;
    uint8_t strongest;
    int32_t outline_noise;
    int now;  // the new strength, from 20
    int shown;
  } cases[] = {
      {1, 10, 3, 27, 27}, {1, 10, 3, 23, 20}, {2, 10, 5, 27, 22},
      {2, 10, 5, 12, 17}, {2, 10, 5, 25, 20}, {6, 10, 5, 250, 245},
  };
  constexpr int32_t kFullWidth = 2 * kWidth;
  constexpr size_t kFullSize = static_cast<size_t>(kFullWidth) * 2 * kHeight;
  for (const auto& c : cases) {
    Hold hold;
    std::vector<uint8_t> strength(kFullSize, 20);
    hold.model.width = kFullWidth;
    hold.model.edgeStrength = strength.data();
    Hold::fill(hold.input, 100, 128, 128);
    Hold::fill(hold.painted, 120, 140, 110);
    ASSERT_TRUE(hold.next());
    for (int32_t y = 0; y < 2 * kHeight; ++y)
      sty::steady::hold_row(&hold.state, &hold.model, true, y);
    hold.state.strongest = c.strongest;
    Hold::fill(hold.input, 100, 128, 128, c.wave);
    ASSERT_FALSE(hold.next());
    ASSERT_EQ(hold.state.outline_noise, c.outline_noise);
    std::fill(strength.begin(), strength.end(), static_cast<uint8_t>(c.now));
    const std::string where =
        "outline noise " + std::to_string(c.outline_noise) + " strength " + std::to_string(c.now);
    for (int32_t y = 0; y < 2 * kHeight; ++y) {
      EXPECT_EQ(sty::steady::hold_row(&hold.state, &hold.model, false, y), c.shown) << where;
    }
    EXPECT_EQ(strength, std::vector<uint8_t>(kFullSize, static_cast<uint8_t>(c.shown))) << where;
  }
}

}  // namespace
