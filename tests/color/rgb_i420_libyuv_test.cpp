// The RGB conversions against libyuv's J420 family, byte for byte: every colour and every YUV
// triple in each of the six formats, and pictures of odd and even sides with padded rows, with
// the kernels the CPU selects and with the reference kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "color/libyuv_oracle.h"
#include "color/rgb_i420.h"
#include "color/rgb_pictures.h"
#include "support/test_support.h"

namespace {

using sty::test::kBandRows;
using sty::test::kBands;
using sty::test::kEverySide;

class RgbI420Libyuv : public ::testing::TestWithParam<int> {};

std::string format_name(const ::testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"RGB24", "BGR24", "RGBA", "BGRA", "ARGB", "ABGR"};
  return kNames[info.param];
}

// Copies a plane into a larger one, repeating its last column and row: what a host does before
// handing libyuv's planes to the library.
void pad_plane(const uint8_t* src, int width, int height, uint8_t* dst, int to_width,
               int to_height) {
  for (int y = 0; y < to_height; ++y) {
    for (int x = 0; x < to_width; ++x) {
      dst[y * to_width + x] = src[std::min(y, height - 1) * width + std::min(x, width - 1)];
    }
  }
}

TEST_P(RgbI420Libyuv, EveryColourConvertsToYuvAsLibyuvDoes) {
  const int format = GetParam();
  const int w = kEverySide, h = kBandRows, bpp = sty::test::bytes_per_pixel(format);
  std::vector<uint8_t> theirs(static_cast<size_t>(w) * h * 3 / 2);
  for (int band = 0; band < kBands; ++band) {
    const std::vector<uint8_t> picture = sty::test::every_colour_band(format, band);
    const auto ours = sty::test::to_padded_i420(picture.data(), w * bpp, w, h, format, w, h);
    uint8_t* y = theirs.data();
    uint8_t* u = y + w * h;
    sty::test::libyuv_to_j420(format, picture.data(), w * bpp, y, w, u, u + w * h / 4, w / 2, w, h);
    ASSERT_TRUE(ours == theirs) << "band " << band;
  }
}

TEST_P(RgbI420Libyuv, EveryYuvTripleConvertsToRgbAsLibyuvDoes) {
  const int format = GetParam();
  const int w = kEverySide, h = kBandRows, bpp = sty::test::bytes_per_pixel(format);
  std::vector<uint8_t> ours(static_cast<size_t>(w) * h * bpp), theirs(ours.size());
  for (int band = 0; band < kBands; ++band) {
    std::vector<uint8_t> frame = sty::test::every_triple_band(band);
    const sty::color::I420Planes planes = sty::test::packed_planes(frame, w, h);
    sty::color::i420_to_rgb_part(planes, ours.data(), w * bpp, w, h, format, nullptr, 0, 1);
    sty::test::libyuv_from_j420(planes.y, w, planes.u, planes.v, w / 2, format, theirs.data(),
                                w * bpp, w, h);
    ASSERT_TRUE(ours == theirs) << "band " << band;
  }
}

// Random pictures whose rows are padded by a few bytes, which neither direction may touch; each
// conversion with the CPU's kernels and with the references.
TEST_P(RgbI420Libyuv, PicturesOfEverySideConvertAsLibyuvDoes) {
  const int format = GetParam();
  const int bpp = sty::test::bytes_per_pixel(format);
  const uint32_t all = sty::cpu_flags();
  const int sizes[][2] = {{1, 1},   {2, 1},  {1, 2},  {7, 3},     {8, 4},     {9, 5},
                          {33, 17}, {64, 2}, {65, 9}, {321, 241}, {640, 481}, {1279, 719}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    const int fw = (w + 7) / 8 * 8, fh = (h + 3) / 4 * 4;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const int stride = w * bpp + 5;
    const auto picture = sty::test::random_bytes(static_cast<size_t>(stride) * h, w * 977 + h);
    std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(static_cast<size_t>(cw) * ch),
        v(u.size());
    sty::test::libyuv_to_j420(format, picture.data(), stride, y.data(), w, u.data(), v.data(), cw,
                              w, h);
    std::vector<uint8_t> theirs(static_cast<size_t>(fw) * fh * 3 / 2);
    pad_plane(y.data(), w, h, theirs.data(), fw, fh);
    pad_plane(u.data(), cw, ch, theirs.data() + fw * fh, fw / 2, fh / 2);
    pad_plane(v.data(), cw, ch, theirs.data() + fw * fh + fw * fh / 4, fw / 2, fh / 2);

    std::vector<uint8_t> frame = sty::test::random_bytes(theirs.size(), w + h);
    const sty::color::I420Planes planes = sty::test::packed_planes(frame, fw, fh);
    std::vector<uint8_t> back(picture.size(), 0xA5);
    sty::test::libyuv_from_j420(planes.y, fw, planes.u, planes.v, fw / 2, format, back.data(),
                                stride, w, h);
    for (const uint32_t flags : {all, 0u}) {
      sty::set_cpu_mask_for_testing(flags);
      const auto ours = sty::test::to_padded_i420(picture.data(), stride, w, h, format, fw, fh);
      EXPECT_TRUE(ours == theirs) << w << "x" << h << " to YUV, flags " << flags;
      std::vector<uint8_t> rgb(picture.size(), 0xA5);
      sty::color::i420_to_rgb_part(planes, rgb.data(), stride, w, h, format, nullptr, 0, 1);
      EXPECT_TRUE(rgb == back) << w << "x" << h << " to RGB, flags " << flags;
    }
    sty::set_cpu_mask_for_testing(~0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Format, RgbI420Libyuv,
                         ::testing::Range(0, int{sty::color::kPackedFormatCount}), format_name);

}  // namespace
