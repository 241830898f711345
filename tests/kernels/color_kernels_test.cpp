// The fused NV21 -> colour -> Lab row and the RGB <-> I420 rows against their references.
#include <algorithm>
#include <string>
#include <vector>

#include "color/rgb_i420.h"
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

using sty::color::kPackedFormatCount;
using sty::color::kPackedFormats;
using sty::color::RgbI420Kernels;

// A table of one kernel per format; a new kernel needs its test here.
static_assert(sizeof(RgbI420Kernels) == 2 * kPackedFormatCount * sizeof(void*));

class RgbI420KernelsTest
    : public sty::check::KernelTest<RgbI420Kernels, sty::color::init_rgb_i420_kernels> {
 protected:
  template <typename Fn>
  static sty::check::Pair<Fn> pair(const Fn& ref, const Fn& opt) {
    return {ref, opt};
  }
};

#define STY_FORMAT_PAIR(pair_name, slot, format)                                   \
  const auto pair_name = pair(this->ref().slot[format], this->opt().slot[format]); \
  if (!pair_name.own()) GTEST_SKIP() << GetParam().name << " keeps the reference"

// Two rows (or one twice, as for an odd last row) to luma and chroma, and alpha where asked for;
// outputs compared with their guards. Inputs are exactly as long as their pixels, at offset 1 from
// their allocation too.
TEST_P(RgbI420KernelsTest, RgbToI420Rows) {
  for (int32_t format = 0; format < kPackedFormatCount; ++format) {
    STY_FORMAT_PAIR(k, to_i420, format);
    const int32_t bytes = kPackedFormats[format].bytes;
    for (const Fill fill : sty::check::kFills) {
      for (const int32_t w : sty::check::widths({130, 176, 641, 1283})) {
        for (const size_t offset : {size_t{0}, size_t{1}}) {
          const auto seed = static_cast<uint32_t>(w * 8 + format * 4 + static_cast<int32_t>(fill));
          const size_t n = static_cast<size_t>(w) * bytes;
          const auto top = sty::check::values<uint8_t>(n + offset, fill, seed);
          const auto bottom = sty::check::values<uint8_t>(n + offset, fill, seed + 1, 255, 1);
          for (const bool twice : {false, true}) {
            for (const bool with_alpha : {false, true}) {
              Out<uint8_t> y_top(w), y_bottom(w), u((w + 1) / 2), v((w + 1) / 2);
              Out<uint8_t> a_top(w), a_bottom(w);
              const uint8_t* first = top.data() + offset;
              const uint8_t* second = (twice ? top : bottom).data() + offset;
              if (with_alpha) {
                k.call(first, second, y_top, y_bottom, u, v, a_top, a_bottom, w);
              } else {
                k.call(first, second, y_top, y_bottom, u, v, nullptr, nullptr, w);
              }
              const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                        std::to_string(w) + " format " + std::to_string(format) +
                                        (twice ? " one row twice" : "") +
                                        (with_alpha ? " with alpha" : "");
              ASSERT_EQ(y_top.difference(), "") << "top luma, " << where;
              ASSERT_EQ(y_bottom.difference(), "") << "bottom luma, " << where;
              ASSERT_EQ(u.difference(), "") << "U, " << where;
              ASSERT_EQ(v.difference(), "") << "V, " << where;
              ASSERT_EQ(a_top.difference(), "") << "top alpha, " << where;
              ASSERT_EQ(a_bottom.difference(), "") << "bottom alpha, " << where;
            }
          }
        }
      }
    }
  }
}

// Every colour, a row for each red value: green and blue run through all pairs along the row,
// the bottom row the same backwards with the opposite red.
TEST_P(RgbI420KernelsTest, RgbToI420RowsOnEveryColour) {
  constexpr int32_t kWidth = 256 * 256;
  for (int32_t format = 0; format < kPackedFormatCount; ++format) {
    STY_FORMAT_PAIR(k, to_i420, format);
    const sty::color::PackedFormat& f = kPackedFormats[format];
    std::vector<uint8_t> top(static_cast<size_t>(kWidth) * f.bytes), bottom(top.size());
    for (int32_t red = 0; red < 256; ++red) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint8_t* t = &top[static_cast<size_t>(x) * f.bytes];
        uint8_t* b = &bottom[static_cast<size_t>(kWidth - 1 - x) * f.bytes];
        t[f.r] = static_cast<uint8_t>(red);
        b[f.r] = static_cast<uint8_t>(255 - red);
        t[f.g] = b[f.g] = static_cast<uint8_t>(x >> 8);
        t[f.b] = b[f.b] = static_cast<uint8_t>(x);
      }
      Out<uint8_t> y_top(kWidth), y_bottom(kWidth), u(kWidth / 2), v(kWidth / 2);
      k.call(top.data(), bottom.data(), y_top, y_bottom, u, v, nullptr, nullptr, kWidth);
      ASSERT_EQ(y_top.difference() + y_bottom.difference() + u.difference() + v.difference(), "")
          << "format " << format << " red " << red;
    }
  }
}

// One row to pixels: alpha 255, or from a row of alpha.
TEST_P(RgbI420KernelsTest, I420ToRgbRow) {
  for (int32_t format = 0; format < kPackedFormatCount; ++format) {
    STY_FORMAT_PAIR(k, to_rgb, format);
    const int32_t bytes = kPackedFormats[format].bytes;
    for (const Fill fill : sty::check::kFills) {
      for (const int32_t w : sty::check::widths({130, 176, 641, 1283})) {
        const auto seed = static_cast<uint32_t>(w * 8 + format * 4 + static_cast<int32_t>(fill));
        const auto y = sty::check::values<uint8_t>(w, fill, seed);
        const auto u = sty::check::values<uint8_t>((w + 1) / 2, fill, seed + 1, 255, 1);
        const auto v = sty::check::values<uint8_t>((w + 1) / 2, fill, seed + 2, 255, 2);
        const auto alpha = sty::check::values<uint8_t>(w, Fill::kRandom, seed + 3);
        const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                  std::to_string(w) + " format " + std::to_string(format);
        Out<uint8_t> opaque(static_cast<size_t>(w) * bytes);
        k.call(y.data(), u.data(), v.data(), opaque, nullptr, w);
        ASSERT_EQ(opaque.difference(), "") << where;
        Out<uint8_t> copied(static_cast<size_t>(w) * bytes);
        k.call(y.data(), u.data(), v.data(), copied, alpha.data(), w);
        ASSERT_EQ(copied.difference(), "") << where << " with alpha";
      }
    }
  }
}

// Every (Y, U, V) triple, a row for each V value: each U value covers 128 pixel pairs, whose luma
// runs through every value.
TEST_P(RgbI420KernelsTest, I420ToRgbRowOnEveryTriple) {
  constexpr int32_t kWidth = 256 * 256;
  std::vector<uint8_t> y(kWidth), u(kWidth / 2), v(kWidth / 2);
  for (int32_t x = 0; x < kWidth; ++x) y[x] = static_cast<uint8_t>(x);
  for (int32_t i = 0; i < kWidth / 2; ++i) u[i] = static_cast<uint8_t>(i >> 7);
  for (int32_t format = 0; format < kPackedFormatCount; ++format) {
    STY_FORMAT_PAIR(k, to_rgb, format);
    for (int32_t cv = 0; cv < 256; ++cv) {
      std::fill(v.begin(), v.end(), static_cast<uint8_t>(cv));
      Out<uint8_t> out(static_cast<size_t>(kWidth) * kPackedFormats[format].bytes);
      k.call(y.data(), u.data(), v.data(), out, nullptr, kWidth);
      ASSERT_EQ(out.difference(), "") << "format " << format << " V " << cv;
    }
  }
}

STY_INSTANTIATE_KERNEL_TESTS(RgbI420KernelsTest);

}  // namespace
