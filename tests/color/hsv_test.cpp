// Colour to HSV and back: worked pixels, hue 180, the tables, the padded rows, every colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stylizeTamro/color.h"
#include "support/test_support.h"

namespace {

using Triple = std::array<int, 3>;

Triple hsv_of(Triple colour) {
  const uint8_t in[3] = {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                         static_cast<uint8_t>(colour[2])};
  uint8_t out[3] = {};
  EXPECT_EQ(CS_RGB2HSV(in, out, 1, 1), 1);
  return {out[0], out[1], out[2]};
}

Triple colour_of(Triple hsv) {
  const uint8_t in[3] = {static_cast<uint8_t>(hsv[0]), static_cast<uint8_t>(hsv[1]),
                         static_cast<uint8_t>(hsv[2])};
  uint8_t out[3] = {};
  EXPECT_EQ(CS_HSV2RGB(in, out, 1, 1), 1);
  return {out[0], out[1], out[2]};
}

struct HsvCase {
  const char* name;
  Triple in;
  Triple expected;
};

std::string case_name(const ::testing::TestParamInfo<HsvCase>& p) { return p.param.name; }

class ColorToHsv : public ::testing::TestWithParam<HsvCase> {};

TEST_P(ColorToHsv, PixelGivesWorkedHsv) { EXPECT_EQ(hsv_of(GetParam().in), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Worked, ColorToHsv,
    ::testing::Values(HsvCase{"Byte0Largest", {200, 100, 50}, {10, 191, 200}},
                      HsvCase{"Byte2Largest", {50, 100, 200}, {110, 191, 200}},
                      HsvCase{"Byte1Largest", {10, 200, 30}, {63, 242, 200}},
                      HsvCase{"Grey", {128, 128, 128}, {0, 0, 128}},
                      HsvCase{"Byte1Only", {0, 255, 0}, {60, 255, 255}},
                      HsvCase{"Byte2Only", {0, 0, 255}, {120, 255, 255}},
                      HsvCase{"JustBelowHueZeroIs180", {200, 100, 101}, {180, 127, 200}},
                      HsvCase{"FullJustBelowHueZeroIs180", {255, 0, 1}, {180, 255, 255}},
                      HsvCase{"FullJustAboveHueZero", {255, 1, 0}, {0, 255, 255}},
                      HsvCase{"DarkSaturationRoundsDown", {7, 0, 0}, {0, 254, 7}},
                      HsvCase{"Byte0Only", {255, 0, 0}, {0, 255, 255}}),
    case_name);

class HsvToColor : public ::testing::TestWithParam<HsvCase> {};

TEST_P(HsvToColor, PixelGivesWorkedColour) {
  EXPECT_EQ(colour_of(GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, HsvToColor,
    ::testing::Values(HsvCase{"Hue0", {0, 255, 255}, {254, 0, 0}},
                      HsvCase{"Hue60", {60, 255, 255}, {0, 254, 0}},
                      HsvCase{"Hue120", {120, 255, 255}, {0, 0, 254}},
                      HsvCase{"Hue90", {90, 255, 255}, {0, 254, 254}},
                      HsvCase{"Hue30HalfSaturated", {30, 128, 200}, {199, 199, 99}},
                      HsvCase{"Hue179", {179, 255, 255}, {254, 0, 8}},
                      HsvCase{"Hue180WrapsToHue0", {180, 255, 255}, {254, 0, 0}},
                      HsvCase{"Hue181WrapsToHue1", {181, 255, 255}, {254, 8, 0}},
                      HsvCase{"Hue1", {1, 255, 255}, {254, 8, 0}},
                      HsvCase{"Hue255", {255, 255, 255}, {0, 254, 127}},
                      HsvCase{"ZeroSaturationKeepsValue", {0, 0, 77}, {77, 77, 77}},
                      HsvCase{"ZeroSaturationAnyHue", {200, 0, 255}, {255, 255, 255}}),
    case_name);

TEST(HsvRoundTrip, WorkedColourComesBackInItsBytes) {
  EXPECT_EQ(colour_of(hsv_of({200, 100, 50})), (Triple{199, 100, 50}));
}

TEST(HsvTables, DivisionTableIsTheRoundedQuotient) {
  EXPECT_EQ(HSV_DIV_Table[0], 0u);
  for (uint32_t i = 1; i < 256; ++i) {
    const uint32_t twice = 2 * 1044480;
    ASSERT_NE(twice % (2 * i), i) << "entry " << i << " falls on a half";
    EXPECT_EQ(HSV_DIV_Table[i], (twice + i) / (2 * i)) << "entry " << i;
  }
  EXPECT_EQ(HSV_DIV_Table[1], 1044480u);
  EXPECT_EQ(HSV_DIV_Table[7], 149211u);
  EXPECT_EQ(HSV_DIV_Table[59], 17703u);
  EXPECT_EQ(HSV_DIV_Table[60], 17408u);
  EXPECT_EQ(HSV_DIV_Table[255], 4096u);
}

// Rebuilt from the textbook sectors (red, green, blue in bytes 0, 1, 2): in each 60-degree sector
// one channel holds the value, one the minimum and one rises or falls.
TEST(HsvTables, SectorTableFollowsTheHueCircle) {
  enum Candidate { kValue = 0, kMinimum = 1, kFalling = 2, kRising = 3 };
  const Candidate red_green_blue[6][3] = {
      {kValue, kRising, kMinimum},  {kFalling, kValue, kMinimum}, {kMinimum, kValue, kRising},
      {kMinimum, kFalling, kValue}, {kRising, kMinimum, kValue},  {kValue, kMinimum, kFalling}};
  for (int sector = 0; sector < 6; ++sector) {
    EXPECT_EQ(HSV_SECTOR_Table[sector][0], red_green_blue[sector][2]) << "sector " << sector;
    EXPECT_EQ(HSV_SECTOR_Table[sector][1], red_green_blue[sector][1]) << "sector " << sector;
    EXPECT_EQ(HSV_SECTOR_Table[sector][2], red_green_blue[sector][0]) << "sector " << sector;
  }
}

// Hue is kept to 2 degrees and scaled by 255/256 (up to 1.4 degrees off at the top of the circle),
// which moves the middle channel by up to delta * 2.4 / 60; saturation and the final scaling each
// truncate by up to one. So the largest and smallest bytes come back within 1, every byte within
// 2 + delta / 24, a grey exactly; a swapped sector or byte role would miss by far more.
TEST(HsvRoundTrip, EveryColourComesBackWithinTheQuantisationError) {
  std::vector<uint8_t> colours(256 * 256 * 3), hsv(colours.size()), back(colours.size());
  int failures = 0;
  for (int c2 = 0; c2 < 256; ++c2) {
    for (int p = 0; p < 256 * 256; ++p) {
      colours[3 * p] = static_cast<uint8_t>(p & 255);
      colours[3 * p + 1] = static_cast<uint8_t>(p >> 8);
      colours[3 * p + 2] = static_cast<uint8_t>(c2);
    }
    CS_RGB2HSV(colours.data(), hsv.data(), 256, 256);
    CS_HSV2RGB(hsv.data(), back.data(), 256, 256);
    for (int p = 0; p < 256 * 256; ++p) {
      const uint8_t* in = &colours[3 * p];
      const uint8_t* out = &back[3 * p];
      const int largest = std::max({in[0], in[1], in[2]});
      const int smallest = std::min({in[0], in[1], in[2]});
      const int delta = largest - smallest;
      bool ok = hsv[3 * p] <= 180 && hsv[3 * p + 2] == largest &&
                (hsv[3 * p + 1] == 0) == (delta == 0) &&
                std::abs(std::max({out[0], out[1], out[2]}) - largest) <= 1 &&
                std::abs(std::min({out[0], out[1], out[2]}) - smallest) <= 1;
      for (int k = 0; k < 3; ++k) ok = ok && 24 * std::abs(out[k] - in[k]) <= 48 + delta;
      if (delta == 0) ok = ok && out[0] == largest && out[1] == largest && out[2] == largest;
      if (!ok && ++failures <= 5) {
        ADD_FAILURE() << "colour " << int{in[0]} << " " << int{in[1]} << " " << int{in[2]} << " -> "
                      << int{out[0]} << " " << int{out[1]} << " " << int{out[2]};
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Width 5: rows start every 16 bytes; byte 15 of each row is neither read nor written by either
// conversion, and each row converts as it would alone.
TEST(HsvRows, PaddedRowsOfOddWidth) {
  constexpr int kWidth = 5, kHeight = 2, kStride = 16;
  using Convert = int32_t (*)(const uint8_t*, uint8_t*, int32_t, uint32_t);
  for (Convert convert : {&CS_RGB2HSV, &CS_HSV2RGB}) {
    std::vector<uint8_t> src = sty::test::random_bytes(kStride * kHeight, 31);
    std::vector<uint8_t> dst(src.size(), 0xEE);
    EXPECT_EQ(convert(src.data(), dst.data(), kWidth, kHeight), 1);
    for (int row = 0; row < kHeight; ++row) {
      std::vector<uint8_t> alone(3 * kWidth);
      convert(src.data() + row * kStride, alone.data(), kWidth, 1);
      EXPECT_TRUE(std::equal(alone.begin(), alone.end(), dst.begin() + row * kStride))
          << "row " << row;
      EXPECT_EQ(dst[row * kStride + 15], 0xEE) << "row " << row;
    }
    const std::vector<uint8_t> first = dst;
    for (int row = 0; row < kHeight; ++row) src[row * kStride + 15] ^= 0xFF;
    convert(src.data(), dst.data(), kWidth, kHeight);
    EXPECT_EQ(dst, first);
  }
}

}  // namespace
