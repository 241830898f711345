// The steady mode's decisions on small made-up frames: the outline noise that the camera's noise
// and the frame's contrast set.
#include "steady/hold.h"

#include <gtest/gtest.h>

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

}  // namespace
