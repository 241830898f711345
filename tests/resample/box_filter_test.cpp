// Box-filter resize: worked blocks, truncation, plane placement, and what lies outside its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stylizeTamro/resample.h"
#include "support/test_support.h"

namespace {

constexpr uint8_t kUntouched = 0xD7;

struct PlaneCase {
  const char* name;
  int32_t width, height, shift;
  int bytes;  // 1 for a luma plane, 2 for a plane of pairs (width counts pairs)
  std::vector<uint8_t> in, expected;
};

class BoxFilterPlane : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(BoxFilterPlane, GivesTheTruncatedBlockMeans) {
  const PlaneCase& c = GetParam();
  std::vector<uint8_t> out(c.expected.size() + 1, kUntouched);
  (c.bytes == 1 ? CS_AverageYdata : CS_AverageUVdata)(c.in.data(), c.width, c.height, out.data(),
                                                      c.shift);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.expected);
  EXPECT_EQ(out.back(), kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, BoxFilterPlane,
    ::testing::Values(
        PlaneCase{"Gradient4x4",
                  4,
                  4,
                  1,
                  1,
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                  {2, 4, 10, 12}},
        PlaneCase{"TruncatesToZero", 2, 2, 1, 1, {1, 1, 1, 0}, {0}},
        PlaneCase{"TruncatesBelow255", 2, 2, 1, 1, {255, 255, 255, 254}, {254}},
        PlaneCase{"Width5DropsLastColumn", 5, 2, 1, 1, {1, 3, 5, 7, 200, 1, 3, 5, 7, 200}, {2, 6}},
        PlaneCase{"Gradient4x4By4",
                  4,
                  4,
                  2,
                  1,
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                  {7}},
        PlaneCase{
            "PairsAveragedByPosition", 2, 2, 1, 2, {10, 20, 30, 40, 50, 60, 70, 80}, {40, 50}},
        PlaneCase{"PlaneSmallerThanABlock", 1, 4, 1, 1, {9, 9, 9, 9}, {}}),
    [](const ::testing::TestParamInfo<PlaneCase>& p) { return std::string(p.param.name); });

// Truncated mean of the block of `bytes`-byte samples at output (i, j), byte c.
uint8_t block_mean(const uint8_t* plane, int width, int bytes, int shift, int i, int j, int c) {
  const int block = 1 << shift;
  int sum = 0;
  for (int y = j * block; y < (j + 1) * block; ++y) {
    for (int x = i * block; x < (i + 1) * block; ++x) sum += plane[(y * width + x) * bytes + c];
  }
  return static_cast<uint8_t>(sum / (block * block));
}

struct FrameCase {
  const char* name;
  int32_t width, height, shift;
};

class BoxFilterFrame : public ::testing::TestWithParam<FrameCase> {};

// Luma at offset 0, chroma pairs from (w * h) >> 2 * shift; a gap before the chroma plane (sizes
// that are not multiples of the block) is left alone, and so is every byte after it.
TEST_P(BoxFilterFrame, PlacesBothReducedPlanes) {
  const FrameCase& c = GetParam();
  const int w = c.width, h = c.height, s = c.shift;
  const std::vector<uint8_t> src =
      sty::test::random_bytes((w * h * 3) / 2, static_cast<uint32_t>(w * 17 + h));
  const int ow = w >> s, oh = h >> s, cw = (w >> 1) >> s, ch = (h >> 1) >> s;
  const int chroma_at = (w * h) >> (2 * s);
  std::vector<uint8_t> expected(chroma_at + 2 * cw * ch + 4, kUntouched);
  for (int j = 0; j < oh; ++j) {
    for (int i = 0; i < ow; ++i) expected[j * ow + i] = block_mean(src.data(), w, 1, s, i, j, 0);
  }
  for (int j = 0; j < ch; ++j) {
    for (int i = 0; i < cw; ++i) {
      for (int k = 0; k < 2; ++k) {
        expected[chroma_at + 2 * (j * cw + i) + k] =
            block_mean(src.data() + w * h, w >> 1, 2, s, i, j, k);
      }
    }
  }
  std::vector<uint8_t> out(expected.size(), kUntouched);
  CS_ResizeYUVdata(src.data(), w, h, out.data(), s);
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BoxFilterFrame,
    ::testing::Values(FrameCase{"Frame8x8By2", 8, 8, 1}, FrameCase{"QcifBy4", 176, 144, 2},
                      FrameCase{"QcifBy8", 176, 144, 3}, FrameCase{"RaggedLeavesAGap", 30, 18, 2}),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

TEST(BoxFilterFrame, Shift0CopiesTheFrame) {
  const std::vector<uint8_t> src = sty::test::random_bytes(8 * 4 * 3 / 2, 61);
  std::vector<uint8_t> out(src.size() + 1, kUntouched);
  CS_ResizeYUVdata(src.data(), 8, 4, out.data(), 0);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), src);
  EXPECT_EQ(out.back(), kUntouched);
}

// A block of 4^12 samples could overflow the 32-bit sums, and a negative shift has no meaning.
TEST(BoxFilterFrame, ShiftsOutsideTheSumRangeWriteNothing) {
  const std::vector<uint8_t> src = sty::test::random_bytes(64 * 4 * 3 / 2, 62);
  std::vector<uint8_t> out(src.size(), kUntouched);
  for (const int32_t shift : {-1, 12, 40}) {
    CS_ResizeYUVdata(src.data(), 64, 4, out.data(), shift);
    CS_AverageYdata(src.data(), 64, 4, out.data(), shift);
    CS_AverageUVdata(src.data(), 32, 2, out.data(), shift);
  }
  CS_ResizeYUVdata(src.data(), -8, -4, out.data(), 0);  // a positive product of negative sizes
  CS_ResizeYUVdata(src.data(), -8, -4, out.data(), 1);
  EXPECT_EQ(out, std::vector<uint8_t>(src.size(), kUntouched));
}

}  // namespace
