// The fused loader conversion's reference kernel: its Lab steps and its agreement with the
// exported conversions it composes. Its variants are checked in tests/kernels.
#include "color/yuv_lab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "stylizeTamro/color.h"

namespace {

TEST(YuvLab, StepsMatchTheCubeRootTable) {
  const sty::color::LabSteps& steps = sty::color::lab_steps();
  for (int i = 3; i < 256; ++i) EXPECT_EQ(steps.companded[i], LAB_CBRT_Table[i]) << i;
  EXPECT_EQ(steps.companded[2], 204);  // the linear value; sums above 2312 take 203
  EXPECT_EQ(steps.lightness[2], 18);
}

// Every luma and chroma value against CS_YUV2RGB followed by CS_RGB2Lab, whose composition the
// fused kernel is; a 2-row frame gives each pair of pixels its own chroma pair.
TEST(YuvLab, ReferenceEqualsTheExportedConversions) {
  constexpr int32_t kWidth = 256;
  std::vector<uint8_t> frame(kWidth * 3);
  std::mt19937 rng(7);
  for (int32_t pass = 0; pass < 300; ++pass) {
    for (int32_t x = 0; x < kWidth; ++x) frame[x] = frame[kWidth + x] = static_cast<uint8_t>(x);
    for (int32_t i = 0; i < kWidth; ++i) frame[2 * kWidth + i] = static_cast<uint8_t>(rng());
    std::vector<uint8_t> color(kWidth * 2 * 3), lab(kWidth * 2 * 3);
    CS_YUV2RGB(frame.data(), color.data(), kWidth, 2);
    CS_RGB2Lab(color.data(), lab.data(), kWidth, 1);
    std::vector<uint8_t> fused_color(kWidth * 3), fused_lab(kWidth * 3);
    sty::color::nv21_to_color_lab_row_c(frame.data(), frame.data() + 2 * kWidth, fused_color.data(),
                                        fused_lab.data(), kWidth);
    ASSERT_EQ(fused_color, std::vector<uint8_t>(color.begin(), color.begin() + kWidth * 3)) << pass;
    ASSERT_EQ(fused_lab, std::vector<uint8_t>(lab.begin(), lab.begin() + kWidth * 3)) << pass;
  }
}

// Grey pixels, whose sums step across the linear limit 2312 one luma value at a time.
TEST(YuvLab, ReferenceEqualsTheExportedConversionsAcrossTheLinearLimit) {
  for (int32_t yp = 0; yp < 12; ++yp) {
    const uint8_t luma[2] = {uint8_t(yp), uint8_t(yp)};
    const uint8_t vu[2] = {128, 128};
    uint8_t out_color[6], out_lab[6], want[6];
    sty::color::nv21_to_color_lab_row_c(luma, vu, out_color, out_lab, 2);
    CS_RGB2Lab(out_color, want, 2, 1);
    EXPECT_EQ(std::memcmp(out_lab, want, 6), 0) << yp;
  }
}

}  // namespace
