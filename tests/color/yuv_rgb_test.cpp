// NV21 to colour and colour to (Y, V, U): worked pixels, chroma addressing, sizes and every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "stylizeTamro/color.h"
#include "support/test_support.h"

namespace {

using Triple = std::array<int, 3>;

int floor_div(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
int clamp255(int v) { return std::clamp(v, 0, 255); }

// The conversion written out with explicit floor divisions, independent of shift semantics.
Triple reference_color(int yp, int v_byte, int u_byte) {
  const int v = v_byte - 128, u = u_byte - 128;
  return {clamp255(yp + floor_div(227 * u, 128)),
          clamp255(yp - floor_div(92 * v + 44 * u, 128) - 1),
          clamp255(yp + floor_div(180 * v, 128))};
}

Triple reference_yvu(int c0, int c1, int c2) {
  return {floor_div(66 * c2 + 129 * c1 + 25 * c0 + 128, 256) + 16,
          floor_div(112 * c2 - 94 * c1 - 18 * c0 + 128, 256) + 128,
          floor_div(-38 * c2 - 74 * c1 + 112 * c0 + 128, 256) + 128};
}

Triple at(const std::vector<uint8_t>& image, size_t pixel) {
  return {image[3 * pixel], image[3 * pixel + 1], image[3 * pixel + 2]};
}

struct ColorCase {
  const char* name;
  uint8_t y, v, u;
  Triple expected;
};

class YuvToColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(YuvToColor, BlockGivesWorkedPixel) {
  const ColorCase& c = GetParam();
  const std::vector<uint8_t> frame = {c.y, c.y, c.y, c.y, c.v, c.u};
  std::vector<uint8_t> out(12);
  EXPECT_EQ(CS_YUV2RGB(frame.data(), out.data(), 2, 2), 1);
  for (size_t p = 0; p < 4; ++p) EXPECT_EQ(at(out, p), c.expected) << "pixel " << p;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, YuvToColor,
    ::testing::Values(ColorCase{"NeutralMid", 100, 128, 128, {100, 99, 100}},
                      ColorCase{"NeutralBlack", 0, 128, 128, {0, 0, 0}},
                      ColorCase{"NeutralWhite", 255, 128, 128, {255, 254, 255}},
                      ColorCase{"AllHigh", 255, 255, 255, {255, 120, 255}},
                      ColorCase{"AllLow", 0, 0, 0, {0, 135, 0}},
                      ColorCase{"UTermInByte0", 60, 128, 200, {187, 35, 60}},
                      ColorCase{"VTermInByte2", 60, 200, 128, {60, 8, 161}}),
    [](const ::testing::TestParamInfo<ColorCase>& p) { return std::string(p.param.name); });

TEST(YuvToColorFrame, EveryPixelReadsThePairOfItsBlock) {
  constexpr int kWidth = 10, kHeight = 6;
  const std::vector<uint8_t> frame = sty::test::random_bytes(kWidth * kHeight * 3 / 2, 11);
  std::vector<uint8_t> out(kWidth * kHeight * 3);
  CS_YUV2RGB(frame.data(), out.data(), kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t pos = kWidth * kHeight + 2 * ((x >> 1) + (y >> 1) * (kWidth >> 1));
      EXPECT_EQ(at(out, y * kWidth + x),
                reference_color(frame[y * kWidth + x], frame[pos], frame[pos + 1]))
          << "x " << x << " y " << y;
    }
  }
}

// Odd sizes would reach past the (3 * w * h) / 2 bytes; the frame is allocated to exactly that
// size.
TEST(YuvToColorFrame, OddSizesShareTheNearestPairInsideTheFrame) {
  constexpr int kWidth = 5, kHeight = 3;
  const std::vector<uint8_t> frame = sty::test::random_bytes(kWidth * kHeight * 3 / 2, 12);
  std::vector<uint8_t> out(kWidth * kHeight * 3);
  CS_YUV2RGB(frame.data(), out.data(), kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t pos = kWidth * kHeight + 2 * std::min(x >> 1, 1);  // one chroma row of 2 pairs
      EXPECT_EQ(at(out, y * kWidth + x),
                reference_color(frame[y * kWidth + x], frame[pos], frame[pos + 1]))
          << "x " << x << " y " << y;
    }
  }

  const std::vector<uint8_t> single = {77};  // no chroma pair at all: grey
  std::vector<uint8_t> pixel(3);
  CS_YUV2RGB(single.data(), pixel.data(), 1, 1);
  EXPECT_EQ(at(pixel, 0), (Triple{77, 76, 77}));
}

TEST(YuvToColorFrame, EveryLumaAndChromaCombinationMatchesTheFormula) {
  // One call per chroma pair: 256 x 2 pixels whose rows both run through every luma value.
  constexpr int kWidth = 256, kHeight = 2;
  std::vector<uint8_t> frame(kWidth * kHeight * 3 / 2);
  std::vector<uint8_t> out(kWidth * kHeight * 3);
  for (int x = 0; x < kWidth; ++x) frame[x] = frame[kWidth + x] = static_cast<uint8_t>(x);
  int mismatches = 0;
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      for (int p = 0; p < kWidth / 2; ++p) {
        frame[kWidth * kHeight + 2 * p] = static_cast<uint8_t>(v);
        frame[kWidth * kHeight + 2 * p + 1] = static_cast<uint8_t>(u);
      }
      CS_YUV2RGB(frame.data(), out.data(), kWidth, kHeight);
      for (int p = 0; p < kWidth * kHeight; ++p) {
        if (at(out, p) != reference_color(p % kWidth, v, u) && ++mismatches <= 5) {
          ADD_FAILURE() << "Y " << p % kWidth << " V " << v << " U " << u;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

class ColorToYvu : public ::testing::TestWithParam<ColorCase> {};

// Here y, v, u name the source bytes c0, c1, c2.
TEST_P(ColorToYvu, PixelGivesWorkedTriple) {
  const ColorCase& c = GetParam();
  const std::vector<uint8_t> pixel = {c.y, c.v, c.u};
  std::vector<uint8_t> out(3);
  CS_RGB2YUV(pixel.data(), out.data(), 1, 1);
  EXPECT_EQ(at(out, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Worked, ColorToYvu,
                         ::testing::Values(ColorCase{"Black", 0, 0, 0, {16, 128, 128}},
                                           ColorCase{"White", 255, 255, 255, {235, 128, 128}},
                                           ColorCase{"Byte2Full", 0, 0, 255, {82, 240, 90}},
                                           ColorCase{"Byte0Full", 255, 0, 0, {41, 110, 240}},
                                           ColorCase{"Grey", 128, 128, 128, {126, 128, 128}}),
                         [](const ::testing::TestParamInfo<ColorCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(ColorToYvuImage, EveryColourMatchesTheFormulaWithinStudioRange) {
  // One call per byte-2 value over a 256 x 256 image of every (c0, c1).
  std::vector<uint8_t> image(256 * 256 * 3);
  std::vector<uint8_t> out(image.size());
  int mismatches = 0;
  for (int c2 = 0; c2 < 256; ++c2) {
    for (int p = 0; p < 256 * 256; ++p) {
      image[3 * p] = static_cast<uint8_t>(p & 255);
      image[3 * p + 1] = static_cast<uint8_t>(p >> 8);
      image[3 * p + 2] = static_cast<uint8_t>(c2);
    }
    CS_RGB2YUV(image.data(), out.data(), 256, 256);
    for (int p = 0; p < 256 * 256; ++p) {
      const Triple expected = reference_yvu(p & 255, p >> 8, c2);
      const bool in_range = expected[0] >= 16 && expected[0] <= 235 && expected[1] >= 16 &&
                            expected[1] <= 240 && expected[2] >= 16 && expected[2] <= 240;
      if ((!in_range || at(out, p) != expected) && ++mismatches <= 5) {
        ADD_FAILURE() << "colour " << (p & 255) << " " << (p >> 8) << " " << c2;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct SizeCase {
  const char* name;
  int32_t width, height;
};

class NonPositiveSize : public ::testing::TestWithParam<SizeCase> {};

// A product of two negative sizes is positive: the conversions must look at each size.
TEST_P(NonPositiveSize, WritesNothing) {
  const SizeCase& c = GetParam();
  const std::vector<uint8_t> src = sty::test::random_bytes(256, 13);
  std::vector<uint8_t> dst(256, 0xA5);
  CS_YUV2RGB(src.data(), dst.data(), c.width, c.height);
  CS_RGB2YUV(src.data(), dst.data(), c.width, c.height);
  EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0xA5; }));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NonPositiveSize,
    ::testing::Values(SizeCase{"ZeroWidth", 0, 4}, SizeCase{"ZeroHeight", 4, 0},
                      SizeCase{"BothNegative", -2, -3}, SizeCase{"NegativeWidth", -2, 4},
                      SizeCase{"NegativeHeight", 4, -2}),
    [](const ::testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

}  // namespace
