// The fused loader conversion: reference against the exported conversions, variants against the
// reference.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/yuv_lab.h"
#include "base/cpu.h"
#include "stylizeTamro/color.h"
#include "support/simd_support.h"

namespace {

using sty::color::YuvLabKernels;
using sty::test::Fill;
using sty::test::Isa;

std::vector<uint8_t> make_bytes(size_t n, Fill fill, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::kRandom: v[i] = static_cast<uint8_t>(rng()); break;
      case Fill::kZero: v[i] = 0; break;
      case Fill::kFull: v[i] = 255; break;
      case Fill::kChecker: v[i] = (i / 3 + i / 7) % 2 ? 255 : 0; break;
      case Fill::kSparse: break;
    }
  }
  return v;
}

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;

// Converts one row into buffers with guard bytes on both sides; returns color then lab, guards
// included.
std::vector<uint8_t> convert(const YuvLabKernels& k, const std::vector<uint8_t>& luma,
                             const std::vector<uint8_t>& vu, int32_t width) {
  const size_t bytes = 3 * static_cast<size_t>(width);
  std::vector<uint8_t> color(bytes + 2 * kGuard, kGuardByte);
  std::vector<uint8_t> lab(color);
  k.nv21_to_color_lab_row(luma.data(), vu.data(), color.data() + kGuard, lab.data() + kGuard, width);
  color.insert(color.end(), lab.begin(), lab.end());
  return color;
}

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

class YuvLabVariant : public testing::TestWithParam<Isa> {};

TEST_P(YuvLabVariant, RowMatchesReference) {
  const Isa& v = GetParam();
  if (sty::test::cpu_lacks(v)) GTEST_SKIP() << "CPU lacks " << v.name;
  const YuvLabKernels reference = sty::test::kernels_for(sty::color::init_yuv_lab_kernels, 0);
  const YuvLabKernels optimised = sty::test::kernels_for(sty::color::init_yuv_lab_kernels, v.flags);
  // Even widths only: a chroma pair covers two pixels.
  const std::vector<int32_t> widths =
      sty::test::simd_widths({88, 176, 320, 640, 1280}, 2, 2 * 32 + 6, 2);
  for (const Fill fill : sty::test::kFills) {
    for (const int32_t w : widths) {
      for (const size_t offset : {size_t{0}, size_t{1}}) {
        const uint32_t seed = static_cast<uint32_t>(w * 4 + static_cast<int32_t>(fill));
        std::vector<uint8_t> luma = make_bytes(w + offset, fill, seed);
        std::vector<uint8_t> vu = make_bytes(w + offset, fill, seed + 1);
        luma.erase(luma.begin(), luma.begin() + static_cast<ptrdiff_t>(offset));
        vu.erase(vu.begin(), vu.begin() + static_cast<ptrdiff_t>(offset));
        ASSERT_EQ(convert(optimised, luma, vu, w), convert(reference, luma, vu, w))
            << "width " << w << " fill " << static_cast<int>(fill) << " offset " << offset;
      }
    }
  }
}

// Every luma value against every pair of extreme and neutral chroma values, in one long row: the
// clamps of all three colour bytes and the sums on both sides of the linear limit.
TEST_P(YuvLabVariant, RowMatchesReferenceOnEveryLumaWithExtremeChroma) {
  const Isa& v = GetParam();
  if (sty::test::cpu_lacks(v)) GTEST_SKIP() << "CPU lacks " << v.name;
  const uint8_t chroma[] = {0, 1, 2, 64, 126, 127, 128, 129, 130, 192, 253, 254, 255};
  std::vector<uint8_t> luma, vu;
  for (const uint8_t cv : chroma) {
    for (const uint8_t cu : chroma) {
      for (int32_t y = 0; y < 256; y += 2) {
        luma.insert(luma.end(), {static_cast<uint8_t>(y), static_cast<uint8_t>(y + 1)});
        vu.insert(vu.end(), {cv, cu});
      }
    }
  }
  const auto width = static_cast<int32_t>(luma.size());
  for (const int32_t cut : {0, 2, 6, 10}) {  // tails of every length the vector loops leave
    EXPECT_EQ(
        convert(sty::test::kernels_for(sty::color::init_yuv_lab_kernels, v.flags), luma, vu,
                width - cut),
        convert(sty::test::kernels_for(sty::color::init_yuv_lab_kernels, 0), luma, vu, width - cut))
        << "cut " << cut;
  }
}

// Every luma value with every chroma pair, a row per V value: every input the per-pixel conversion
// has, so every colour, every Lab step and both sides of the linear limit.
TEST_P(YuvLabVariant, RowMatchesReferenceOnEveryInput) {
  const Isa& v = GetParam();
  if (sty::test::cpu_lacks(v)) GTEST_SKIP() << "CPU lacks " << v.name;
  constexpr int32_t kWidth = 256 * 256;
  std::vector<uint8_t> luma(kWidth), vu(kWidth);
  for (int32_t x = 0; x < kWidth; ++x) luma[x] = static_cast<uint8_t>(x);
  for (int32_t cv = 0; cv < 256; ++cv) {
    for (int32_t x = 0; x < kWidth; x += 2) {
      vu[x] = static_cast<uint8_t>(cv);
      vu[x + 1] = static_cast<uint8_t>(x >> 8);
    }
    ASSERT_EQ(
        convert(sty::test::kernels_for(sty::color::init_yuv_lab_kernels, v.flags), luma, vu,
                kWidth),
        convert(sty::test::kernels_for(sty::color::init_yuv_lab_kernels, 0), luma, vu, kWidth))
        << "V " << cv;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, YuvLabVariant,
                         testing::ValuesIn(sty::test::target_isas({{"avx2", sty::kCpuAvx2}}, true)),
                         [](const testing::TestParamInfo<Isa>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
