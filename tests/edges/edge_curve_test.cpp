// The edge weight curve: known entries, its shape for every threshold, and no write past 256.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "stylizeTamro/edges.h"

namespace {

constexpr int kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

// The curve of one threshold, computed into a buffer with guard bytes on both sides.
std::vector<uint8_t> curve_for(int32_t threshold) {
  std::vector<uint8_t> buffer(256 + 2 * kGuard, kGuardByte);
  StylizationModel model{};
  model.edgeMapArray = buffer.data() + kGuard;
  CS_ComputeEdgeMapArray(&model, threshold);
  for (int i = 0; i < kGuard; ++i) {
    EXPECT_EQ(buffer[i], kGuardByte) << "threshold " << threshold << ", byte before " << i;
    EXPECT_EQ(buffer[kGuard + 256 + i], kGuardByte)
        << "threshold " << threshold << ", byte after " << i;
  }
  return {buffer.begin() + kGuard, buffer.begin() + kGuard + 256};
}

TEST(EdgeCurve, PipelineThresholdEntries) {
  const std::vector<uint8_t> curve = curve_for(20);
  struct Entry {
    int first, last, weight;
  };
  // Entry 74 is 34.9994...: truncation, not rounding.
  const Entry entries[] = {{0, 6, 254},    {7, 7, 253},   {10, 10, 250}, {13, 13, 240},
                           {15, 15, 224},  {17, 17, 195}, {19, 19, 152}, {20, 20, 127},
                           {21, 21, 125},  {30, 30, 106}, {50, 50, 67},  {74, 74, 34},
                           {100, 100, 15}, {162, 162, 2}, {163, 182, 1}, {183, 255, 0}};
  for (const Entry& e : entries) {
    for (int i = e.first; i <= e.last; ++i) EXPECT_EQ(curve[i], e.weight) << "entry " << i;
  }
}

TEST(EdgeCurve, MidpointAndShapeForEveryThreshold) {
  for (int32_t t = 0; t <= 256; ++t) {
    const std::vector<uint8_t> curve = curve_for(t);
    if (t <= 254) {
      EXPECT_EQ(curve[t], 127) << "threshold " << t;
    }
    EXPECT_EQ(curve[255], 0) << "threshold " << t;
    for (int i = 1; i < 256; ++i) {
      ASSERT_LE(curve[i], curve[i - 1]) << "threshold " << t << ", entry " << i;
      ASSERT_LE(curve[i - 1], 254) << "threshold " << t << ", entry " << i - 1;
    }
  }
}

TEST(EdgeCurve, ThresholdsAtTheEnds) {
  const std::vector<uint8_t> zero = curve_for(0);  // lower half only, from entry 0
  EXPECT_EQ(zero[0], 127);
  EXPECT_EQ(zero[1], 125);
  EXPECT_EQ(zero[254], 0);
  const std::vector<uint8_t> top = curve_for(255);  // upper half only
  EXPECT_EQ(top[0], 254);
  EXPECT_EQ(top[254], 129);
  EXPECT_EQ(top[255], 0);
}

// Thresholds outside 0 ... 256 stay inside the 256 entries and keep a falling curve.
class EdgeCurveOutOfRange : public ::testing::TestWithParam<int32_t> {};

TEST_P(EdgeCurveOutOfRange, WritesOnlyTheTable) {
  const int32_t t = GetParam();
  const std::vector<uint8_t> curve = curve_for(t);
  EXPECT_EQ(curve[255], 0);
  for (int i = 1; i < 256; ++i) ASSERT_LE(curve[i], curve[i - 1]) << "entry " << i;
  // Below 0 every entry lies on the lower half (at most 127), above 256 on the upper (127 or more).
  if (t < 0) {
    EXPECT_LE(curve[0], 127);
  } else {
    EXPECT_GE(curve[254], 127);
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeCurve, EdgeCurveOutOfRange,
                         ::testing::Values(-1, -255, -100000, INT32_MIN, 257, 1000, INT32_MAX),
                         [](const ::testing::TestParamInfo<int32_t>& p) {
                           const int64_t v = p.param;
                           return (v < 0 ? "Minus" : "Plus") + std::to_string(v < 0 ? -v : v);
                         });

}  // namespace
