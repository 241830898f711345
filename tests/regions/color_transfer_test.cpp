// Colour transfer by style: worked cases end to end, frames without a saturation spread,
// out-of-range styles, and the checked float-to-integer conversion the transfer relies on.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "base/float_convert.h"
#include "stylizeTamro/color.h"
#include "stylizeTamro/regions.h"

namespace {

struct Region {
  uint8_t c0, c1, c2;  // mean colour, bytes 0, 1, 2
  int32_t pixels;
};

// The per-region arrays of a SegmentationModel, each exactly n entries long.
struct Transfer {
  std::vector<uint8_t> color, hsv, styled;
  std::vector<int32_t> sizes;
  SegmentationModel seg{};

  explicit Transfer(const std::vector<Region>& regions)
      : hsv(regions.size() * 3), styled(regions.size() * 3) {
    for (const Region& r : regions) {
      color.insert(color.end(), {r.c0, r.c1, r.c2});
      sizes.push_back(r.pixels);
    }
    seg.regionCount = static_cast<int32_t>(regions.size());
    seg.regionColor = color.data();
    seg.regionSizes = sizes.data();
    seg.regionHsv = hsv.data();
    seg.regionStyled = styled.data();
  }
  int hue(int i) const { return hsv[3 * i]; }
  int saturation(int i) const { return hsv[3 * i + 1]; }
  int value(int i) const { return hsv[3 * i + 2]; }
};

using Triples = std::vector<uint8_t>;

struct TransferCase {
  const char* name;
  int32_t style;
  std::vector<Region> regions;
  Triples hsv;      // (H, S, V) per region after restyling; empty: not checked
  Triples styled;   // restyled colour per region; empty: not checked
  Triples triples;  // final (Y, V, U) per region; empty: not checked
};

class ColorTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(ColorTransfer, RestylesRegionColours) {
  const TransferCase& c = GetParam();
  Transfer t(c.regions);
  CS_TransferColor(&t.seg, c.style);
  if (!c.hsv.empty()) {
    EXPECT_EQ(t.hsv, c.hsv);
  }
  if (!c.styled.empty()) {
    EXPECT_EQ(t.styled, c.styled);
  }
  if (!c.triples.empty()) {
    EXPECT_EQ(t.color, c.triples);
  }
}

const std::vector<Region> kTwoRegions = {{200, 100, 50, 300}, {60, 90, 160, 100}};

INSTANTIATE_TEST_SUITE_P(
    Styles, ColorTransfer,
    ::testing::Values(
        TransferCase{"TwoRegionsStyle0",
                     0,
                     kTwoRegions,
                     {11, 194, 255, 110, 23, 224},
                     {254, 132, 61, 203, 210, 223},
                     {123, 88, 192, 199, 134, 123}},
        TransferCase{"TwoRegionsStyle3", 3, kTwoRegions, {}, {}, {139, 101, 181, 154, 154, 118}},
        TransferCase{"TwoRegionsStyle8", 8, kTwoRegions, {}, {}, {80, 126, 213, 185, 128, 128}},
        // One region has no saturation spread: it takes targetS = (2 * 191 + aves) / 3 and keeps
        // its colour (197 for style 2, 157 for style 0).
        TransferCase{
            "OneRegionStyle2", 2, {{200, 100, 50, 500}}, {13, 197, 232}, {}, {118, 87, 184}},
        TransferCase{
            "OneRegionStyle0", 0, {{200, 100, 50, 500}}, {11, 157, 255}, {}, {144, 96, 180}},
        // Hue 180 reads the next row's first entry; the last row reads its own hue 0 instead. One
        // region of S 127: targetS = (254 + aves) / 3.
        TransferCase{"Hue180Style0", 0, {{200, 100, 101, 10}}, {9, 114, 255}, {}, {}},
        TransferCase{"Hue180Style7", 7, {{200, 100, 101, 10}}, {163, 120, 241}, {}, {}},
        TransferCase{"Hue180Style8", 8, {{200, 100, 101, 10}}, {163, 117, 244}, {}, {}},
        // No region brighter than 32: no saturation statistics, every saturation 0; the values
        // still scale by targetV / meanV = 101.78666 / 25.
        TransferCase{
            "AllDark", 0, {{20, 10, 5, 10}, {30, 10, 5, 10}}, {11, 0, 81, 9, 0, 122}, {}, {}},
        TransferCase{"AllBlack",
                     4,
                     {{0, 0, 0, 7}, {0, 0, 0, 9}},
                     {168, 0, 0, 168, 0, 0},
                     {0, 0, 0, 0, 0, 0},
                     {16, 128, 128, 16, 128, 128}}),
    [](const ::testing::TestParamInfo<TransferCase>& p) { return std::string(p.param.name); });

// Without a spread of saturations every region takes targetS: a flat frame keeps its colour
// instead of a quotient by a zero or not-a-number deviation turning it grey.
struct NoSpreadCase {
  const char* name;
  std::vector<Region> regions;
  int saturation;  // targetS of style 0, (2 * meanS + 89.17) / 3
  Triples triples;
};

class ColorTransferNoSpread : public ::testing::TestWithParam<NoSpreadCase> {};

TEST_P(ColorTransferNoSpread, EveryRegionTakesTheTargetSaturation) {
  const NoSpreadCase& c = GetParam();
  Transfer t(c.regions);
  CS_TransferColor(&t.seg, 0);
  for (size_t i = 0; i < c.regions.size(); ++i)
    EXPECT_EQ(t.saturation(static_cast<int>(i)), c.saturation) << "region " << i;
  EXPECT_EQ(t.color, c.triples);
}

INSTANTIATE_TEST_SUITE_P(ColorTransfer, ColorTransferNoSpread,
                         ::testing::Values(
                             // Both S = 191; the sums are exact, the numerator 0.
                             NoSpreadCase{"EqualSaturations",
                                          {{200, 100, 50, 300}, {40, 90, 160, 100}},
                                          157,
                                          {144, 96, 180, 150, 170, 93}},
                             // Both S = 200; S * S * w rounds in single precision and the numerator
                             // comes out -128, so the deviation is not a number.
                             NoSpreadCase{"NegativeNumerator",
                                          {{255, 55, 55, 29913}, {255, 55, 55, 1}},
                                          163,
                                          {130, 103, 188, 130, 103, 188}}),
                         [](const ::testing::TestParamInfo<NoSpreadCase>& p) {
                           return std::string(p.param.name);
                         });

// S * S * w passes 32 bits here; the sums are exact before their single rounding.
TEST(ColorTransferSums, LargeRegionsKeepTheirSpread) {
  Transfer t({{255, 0, 0, 60000}, {0, 255, 0, 50000}, {10, 200, 30, 1000}});
  CS_TransferColor(&t.seg, 0);
  EXPECT_EQ(t.saturation(0), 206);
  EXPECT_EQ(t.saturation(1), 206);
  EXPECT_EQ(t.saturation(2), 0);
}

TEST(ColorTransferSums, NoRegionLeavesTheColoursAlone) {
  Transfer t({{200, 100, 50, 300}});
  t.seg.regionCount = 0;
  CS_TransferColor(&t.seg, 0);
  EXPECT_EQ(t.color, (Triples{200, 100, 50}));
}

// A style without tables restyles nothing: the mean colours become their own triples.
class ColorTransferUnknownStyle : public ::testing::TestWithParam<int32_t> {};

TEST_P(ColorTransferUnknownStyle, ConvertsTheMeanColoursUnchanged) {
  Transfer t(kTwoRegions);
  Triples want(6);
  CS_RGB2YUV(t.color.data(), want.data(), 2, 1);
  CS_TransferColor(&t.seg, GetParam());
  EXPECT_EQ(t.color, want);
}

INSTANTIATE_TEST_SUITE_P(ColorTransfer, ColorTransferUnknownStyle,
                         ::testing::Values(-1, 9, 10, INT32_MIN, INT32_MAX),
                         [](const ::testing::TestParamInfo<int32_t>& p) {
                           const int64_t v = p.param;
                           return (v < 0 ? "Minus" : "Plus") + std::to_string(v < 0 ? -v : v);
                         });

TEST(StyleTables, HueMapStaysOnTheHueScale) {
  for (int i = 0; i < 1620; ++i) ASSERT_LE(Default_HueMap[i], 179) << "entry " << i;
  EXPECT_EQ(Default_HueMap[0], 7);
  EXPECT_EQ(Default_HueMap[180], 9);             // row 1 begins
  EXPECT_EQ(Default_HueMap[7 * 180 + 174], 60);  // row 7's jump back
  EXPECT_EQ(Default_HueMap[8 * 180], 163);
  EXPECT_EQ(Default_HueMap[1619], 18);
  EXPECT_EQ(Default_aves[2], 210.08754f);
  EXPECT_EQ(Default_avev[6], 319.13092f);
  EXPECT_EQ(Default_radius[8], 96.70372f);
}

struct ConvertCase {
  const char* name;
  double value;
  int32_t truncated;
  int byte;
};

class CheckedConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(CheckedConversion, TruncatesOrCountsAsNegative) {
  const ConvertCase& c = GetParam();
  EXPECT_EQ(sty::truncate_to_int32(c.value), c.truncated);
  EXPECT_EQ(sty::truncate_to_byte(c.value), c.byte);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(FloatConvert, CheckedConversion,
                         ::testing::Values(ConvertCase{"Fraction", 34.9994, 34, 34},
                                           ConvertCase{"NegativeFraction", -0.75, 0, 0},
                                           ConvertCase{"AboveByte", 300.5, 300, 255},
                                           ConvertCase{"Negative", -3.5, -3, 0},
                                           ConvertCase{"LargestInt", 2147483647.75, INT32_MAX, 255},
                                           ConvertCase{"SmallestInt", -2147483648.75, INT32_MIN, 0},
                                           ConvertCase{"JustAboveInt", 2147483648.0, INT32_MIN, 0},
                                           ConvertCase{"JustBelowInt", -2147483649.0, INT32_MIN, 0},
                                           ConvertCase{"Huge", 1e300, INT32_MIN, 0},
                                           ConvertCase{"PlusInfinity", kInf, INT32_MIN, 0},
                                           ConvertCase{"MinusInfinity", -kInf, INT32_MIN, 0},
                                           ConvertCase{"NotANumber", std::nan(""), INT32_MIN, 0}),
                         [](const ::testing::TestParamInfo<ConvertCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
