// The frame API: accepted sizes, rejected calls, lifecycle, and the two frame layouts.
#include <gtest/gtest.h>

#include <vector>

#include "stylizeTamro/stylize.h"
#include "stylizeTamro/types.h"
#include "support/test_support.h"

namespace {

using sty::test::i420_to_nv21;
using sty::test::random_bytes;

class FrameApi : public ::testing::Test {
 protected:
  void TearDown() override { Clear_Stylization(); }
};

struct SizeCase {
  const char* name;
  int width, height;
  bool accepted;
};

class InitSizes : public ::testing::TestWithParam<SizeCase> {
 protected:
  void TearDown() override { Clear_Stylization(); }
};

TEST_P(InitSizes, AcceptsExactlyMultiplesOf8By4WithinTheLimit) {
  const SizeCase& c = GetParam();
  uint8_t* out = Init_Stylization(c.width, c.height);
  if (c.accepted) {
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, outImg);
    ASSERT_NE(GStyleModel, nullptr);
    ASSERT_NE(GSegmentModel, nullptr);
    EXPECT_EQ(GStyleModel->width, c.width);
    EXPECT_EQ(GStyleModel->scaleShift, 1);
    EXPECT_EQ(GSegmentModel->width, c.width >> 1);
    EXPECT_EQ(GSegmentModel->height, c.height >> 1);
  } else {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GStyleModel, nullptr);
    EXPECT_EQ(GSegmentModel, nullptr);
    EXPECT_EQ(outImg, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FrameApi, InitSizes,
    ::testing::Values(SizeCase{"Smallest", 8, 4, true}, SizeCase{"Qcif", 176, 144, true},
                      SizeCase{"Wide", 1280, 8, true}, SizeCase{"ZeroWidth", 0, 4, false},
                      SizeCase{"ZeroHeight", 8, 0, false}, SizeCase{"NegativeWidth", -8, 4, false},
                      SizeCase{"NegativeHeight", 8, -4, false},
                      SizeCase{"WidthNotMultipleOf8", 12, 4, false},
                      SizeCase{"HeightNotMultipleOf4", 8, 6, false},
                      SizeCase{"JustOverPixelLimit", 8, 4210756, false},
                      SizeCase{"ProductOverflows32Bits", 65536, 65536, false}),
    [](const ::testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

TEST_F(FrameApi, RejectedCallsLeaveTheFrameUntouched) {
  const int w = 16, h = 8;
  const std::vector<uint8_t> original = random_bytes(w * h * 3 / 2, 1);
  std::vector<uint8_t> frame = original;
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, 0, 0), STY_ERR_NOT_INITIALISED);
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  EXPECT_EQ(Processing_Stylization(nullptr, w, h, 0, 0), STY_ERR_NULL_FRAME);
  EXPECT_EQ(Processing_Stylization(frame.data(), w + 8, h, 0, 0), STY_ERR_SIZE_MISMATCH);
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h - 4, 0, 1), STY_ERR_SIZE_MISMATCH);
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, -1, 0), STY_ERR_BAD_STYLE);
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, 9, 1), STY_ERR_BAD_STYLE);
  EXPECT_EQ(GStyleModel->frameCount, 0u);  // nothing was processed
  Clear_Stylization();
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, 0, 0), STY_ERR_NOT_INITIALISED);
  EXPECT_EQ(frame, original);
}

TEST_F(FrameApi, ClearResetsTheGlobalsAndMayBeRepeated) {
  ASSERT_NE(Init_Stylization(32, 16), nullptr);
  ASSERT_NE(Init_Stylization(64, 32), nullptr);  // releases the first set (the leak check sees it)
  EXPECT_EQ(GStyleModel->width, 64);
  Clear_Stylization();
  EXPECT_EQ(GStyleModel, nullptr);
  EXPECT_EQ(GSegmentModel, nullptr);
  EXPECT_EQ(outImg, nullptr);
  Clear_Stylization();
  // A rejected size after a good one leaves the library not initialised, not half-built.
  ASSERT_NE(Init_Stylization(32, 16), nullptr);
  EXPECT_EQ(Init_Stylization(30, 16), nullptr);
  EXPECT_EQ(GStyleModel, nullptr);
}

TEST_F(FrameApi, FramesAreCountedFromZero) {
  const int w = 32, h = 16;
  std::vector<uint8_t> frame = random_bytes(w * h * 3 / 2, 2);
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(GStyleModel->frameCount, k);
    ASSERT_EQ(Processing_Stylization(frame.data(), w, h, static_cast<int>(k), 0), STY_OK);
  }
  EXPECT_EQ(GStyleModel->frameCount, 3u);
}

TEST(FrameFormat, ChangeInputFormatInterleavesVBeforeU) {
  // 4 x 2 I420: luma 0 ... 7, U plane {10, 11}, V plane {20, 21}.
  std::vector<uint8_t> frame = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 20, 21};
  CS_ChangeInputFormat(frame.data(), 4, 2);
  EXPECT_EQ(frame, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 20, 10, 21, 11}));
}

TEST(FrameFormat, ChangeInputFormatLeavesSizesWithoutAFrameAlone) {
  // Each of these once overflowed the byte count or asked calloc for a huge block.
  const struct {
    int width, height;
  } sizes[] = {{-8, 4}, {8, -4}, {0, 4}, {46341, 46341}, {5, 2}, {4, 3}, {65536, 65536}};
  std::vector<uint8_t> frame = random_bytes(64, 4);
  const std::vector<uint8_t> original = frame;
  for (const auto& s : sizes) {
    CS_ChangeInputFormat(frame.data(), s.width, s.height);
    EXPECT_EQ(frame, original) << s.width << " x " << s.height;
  }
}

TEST(FrameFormat, ChangeInputFormatMatchesThePlaneOrderOfEveryRow) {
  const int w = 16, h = 8;
  const std::vector<uint8_t> i420 = random_bytes(w * h * 3 / 2, 3);
  std::vector<uint8_t> frame = i420;
  CS_ChangeInputFormat(frame.data(), w, h);
  EXPECT_EQ(frame, i420_to_nv21(i420, w, h));
}

}  // namespace
