// Colour to Lab: worked pixels, the linear branch boundary, the cube-root table, the padded rows.
#include "color/lab.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "stylizeTamro/color.h"
#include "support/test_support.h"

namespace {

using Triple = std::array<int, 3>;

Triple lab_of(uint8_t c0, uint8_t c1, uint8_t c2) {
  const uint8_t in[3] = {c0, c1, c2};
  uint8_t out[3] = {};
  EXPECT_EQ(CS_RGB2Lab(in, out, 1, 1), 1);
  return {out[0], out[1], out[2]};
}

struct LabCase {
  const char* name;
  uint8_t c0, c1, c2;
  Triple expected;
};

class ColorToLab : public ::testing::TestWithParam<LabCase> {};

TEST_P(ColorToLab, PixelGivesWorkedLab) {
  const LabCase& c = GetParam();
  EXPECT_EQ(lab_of(c.c0, c.c1, c.c2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, ColorToLab,
    ::testing::Values(LabCase{"White", 255, 255, 255, {255, 128, 128}},
                      LabCase{"Black", 0, 0, 0, {0, 128, 128}},
                      LabCase{"Grey128", 128, 128, 128, {194, 128, 128}},
                      LabCase{"Grey10", 10, 10, 10, {59, 128, 128}},
                      LabCase{"Grey2LinearBranch", 2, 2, 2, {18, 128, 128}},
                      LabCase{"Grey3TableBranch", 3, 3, 3, {26, 128, 128}},
                      LabCase{"Byte0Red", 255, 0, 0, {135, 209, 197}},
                      LabCase{"Byte1Green", 0, 255, 0, {224, 42, 211}},
                      LabCase{"Byte2Blue", 0, 0, 255, {81, 208, 19}},
                      LabCase{"Bytes0And1", 255, 255, 0, {248, 106, 223}},
                      // X = 2313 has table index 2, which the linear test on the index would miss.
                      LabCase{"XSumJustAboveLinear", 0, 5, 2, {33, 102, 138}},
                      LabCase{"ZSumAtLinearLimit", 116, 2, 0, {97, 187, 182}}),
    [](const ::testing::TestParamInfo<LabCase>& p) { return std::string(p.param.name); });

TEST(LabBranches, SumOf2312IsLinearAnd2313UsesTheTable) {
  EXPECT_EQ(sty::color::lab_companded(2312), 204);  // (2 * 32020 + 145143) >> 10
  EXPECT_EQ(sty::color::lab_companded(2313), 203);  // LAB_CBRT_Table[2]
  EXPECT_EQ(sty::color::lab_companded(1536), 204);  // index 2 on the linear side too
  // The linear lightness ignores the companded value; above the limit only that value counts.
  EXPECT_EQ(sty::color::lab_lightness(2312, 1024), 18);
  EXPECT_EQ(sty::color::lab_lightness(2313, 1024), 255);
  EXPECT_EQ(sty::color::lab_lightness(2313, 203), 18);
}

TEST(LabTable, EveryEntryIsTheExactIntegerCubeRoot) {
  for (int64_t i = 0; i < 512; ++i) {
    const int64_t k = LAB_CBRT_Table[i];
    EXPECT_LE(255 * k * k * k, (int64_t{1} << 30) * i) << "entry " << i;
    EXPECT_GT(255 * (k + 1) * (k + 1) * (k + 1), (int64_t{1} << 30) * i) << "entry " << i;
  }
  EXPECT_EQ(LAB_CBRT_Table[1], 161);
  EXPECT_EQ(LAB_CBRT_Table[2], 203);
  EXPECT_EQ(LAB_CBRT_Table[3], 232);
  EXPECT_EQ(LAB_CBRT_Table[255], 1024);
  EXPECT_EQ(LAB_CBRT_Table[511], 1291);
}

TEST(LabGreys, StayNeutralAndLightnessRisesFromBlackToWhite) {
  std::vector<uint8_t> greys(256 * 3), lab(256 * 3);
  for (int g = 0; g < 256; ++g)
    greys[3 * g] = greys[3 * g + 1] = greys[3 * g + 2] = static_cast<uint8_t>(g);
  CS_RGB2Lab(greys.data(), lab.data(), 256, 1);
  for (int g = 0; g < 256; ++g) {
    EXPECT_EQ(lab[3 * g + 1], 128) << "grey " << g;
    EXPECT_EQ(lab[3 * g + 2], 128) << "grey " << g;
    if (g > 0) {
      EXPECT_GE(lab[3 * g], lab[3 * (g - 1)]) << "grey " << g;
    }
  }
  EXPECT_EQ(lab[0], 0);
  EXPECT_EQ(lab[3 * 255], 255);
}

// Width 5: rows start every 16 bytes; the padding byte of each row is neither read nor written, and
// each row converts as it would alone.
TEST(LabRows, PaddedRowsOfOddWidth) {
  constexpr int kWidth = 5, kHeight = 3, kStride = 16;
  std::vector<uint8_t> src = sty::test::random_bytes(kStride * kHeight, 21);
  std::vector<uint8_t> dst(src.size(), 0xEE);
  EXPECT_EQ(CS_RGB2Lab(src.data(), dst.data(), kWidth, kHeight), 1);
  for (int row = 0; row < kHeight; ++row) {
    std::vector<uint8_t> alone(3 * kWidth);
    CS_RGB2Lab(src.data() + row * kStride, alone.data(), kWidth, 1);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), dst.begin() + row * kStride))
        << "row " << row;
    EXPECT_EQ(dst[row * kStride + 15], 0xEE) << "row " << row;
  }
  const std::vector<uint8_t> first = dst;
  for (int row = 0; row < kHeight; ++row) src[row * kStride + 15] ^= 0xFF;
  CS_RGB2Lab(src.data(), dst.data(), kWidth, kHeight);
  EXPECT_EQ(dst, first);
}

TEST(LabRows, NothingConvertedForEmptySizes) {
  const std::vector<uint8_t> src = sty::test::random_bytes(48, 22);
  std::vector<uint8_t> dst(48, 0xEE);
  EXPECT_EQ(CS_RGB2Lab(src.data(), dst.data(), 0, 3), 1);
  EXPECT_EQ(CS_RGB2Lab(src.data(), dst.data(), -4, 3), 1);
  EXPECT_EQ(CS_RGB2Lab(src.data(), dst.data(), 4, 0), 1);
  EXPECT_EQ(dst, std::vector<uint8_t>(48, 0xEE));
}

}  // namespace
