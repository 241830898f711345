// The fused NV21 -> colour -> Lab row against its reference.
#include <vector>

#include "color/yuv_lab.h"
#include "kernels/kernel_test.h"

namespace {

using sty::check::Fill;
using sty::check::Out;
using sty::color::YuvLabKernels;

// A new kernel in the table needs its test here.
static_assert(sizeof(YuvLabKernels) == 1 * sizeof(void*));

using YuvLabKernelsTest = sty::check::KernelTest<YuvLabKernels, sty::color::init_yuv_lab_kernels>;

// Converts one row with both kernels; the colour and Lab rows must agree, guards included.
template <typename Pair>
void expect_same_row(const Pair& k, const uint8_t* luma, const uint8_t* vu, int32_t width,
                     const char* what, int32_t which) {
  Out<uint8_t> color(3 * static_cast<size_t>(width));
  Out<uint8_t> lab(3 * static_cast<size_t>(width));
  k.call(luma, vu, color, lab, width);
  ASSERT_EQ(color.difference(), "") << "colour, " << what << " " << which;
  ASSERT_EQ(lab.difference(), "") << "Lab, " << what << " " << which;
}

// Even widths only: a chroma pair covers two pixels. Inputs at offset 1 from their allocation too.
TEST_P(YuvLabKernelsTest, Nv21ToColorLabRow) {
  STY_KERNEL_PAIR(k, &YuvLabKernels::nv21_to_color_lab_row);
  for (const Fill fill : sty::check::kFills) {
    for (const int32_t w : sty::check::widths({88, 176, 320, 640, 1280}, 2, 2 * 32 + 6, 2)) {
      for (const size_t offset : {size_t{0}, size_t{1}}) {
        const uint32_t seed = static_cast<uint32_t>(w * 4 + static_cast<int32_t>(fill));
        const auto luma = sty::check::values<uint8_t>(w + offset, fill, seed);
        const auto vu = sty::check::values<uint8_t>(w + offset, fill, seed + 1);
        ASSERT_NO_FATAL_FAILURE(expect_same_row(k, luma.data() + offset, vu.data() + offset, w,
                                                sty::check::fill_name(fill), w));
      }
    }
  }
}

// Every luma value against every pair of extreme and neutral chroma values, in one long row: the
// clamps of all three colour bytes and the sums on both sides of the linear limit.
TEST_P(YuvLabKernelsTest, Nv21ToColorLabRowOnEveryLumaWithExtremeChroma) {
  STY_KERNEL_PAIR(k, &YuvLabKernels::nv21_to_color_lab_row);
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
    ASSERT_NO_FATAL_FAILURE(expect_same_row(k, luma.data(), vu.data(), width - cut, "cut", cut));
  }
}

// Every luma value with every chroma pair, a row per V value: every input the per-pixel conversion
// has, so every colour, every Lab step and both sides of the linear limit.
TEST_P(YuvLabKernelsTest, Nv21ToColorLabRowOnEveryInput) {
  STY_KERNEL_PAIR(k, &YuvLabKernels::nv21_to_color_lab_row);
  constexpr int32_t kWidth = 256 * 256;
  std::vector<uint8_t> luma(kWidth), vu(kWidth);
  for (int32_t x = 0; x < kWidth; ++x) luma[x] = static_cast<uint8_t>(x);
  for (int32_t cv = 0; cv < 256; ++cv) {
    for (int32_t x = 0; x < kWidth; x += 2) {
      vu[x] = static_cast<uint8_t>(cv);
      vu[x + 1] = static_cast<uint8_t>(x >> 8);
    }
    ASSERT_NO_FATAL_FAILURE(expect_same_row(k, luma.data(), vu.data(), kWidth, "V", cv));
  }
}

STY_INSTANTIATE_KERNEL_TESTS(YuvLabKernelsTest);

}  // namespace
