// The RGB entry against what a host does with libyuv: J420 conversion of the picture, sty_process
// on that I420 picture of the same size, J420 conversion back (alpha then copied from the input
// where both pictures have it), frame after frame, in every format, at odd sizes, in place and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/libyuv_oracle.h"
#include "color/rgb_i420.h"
#include "stylize/rgb_pictures.h"
#include "stylizeTamro/context.h"
#include "support/test_support.h"

namespace {

using sty::test::blank_picture;
using sty::test::clip_picture;
using sty::test::I420Picture;
using sty::test::RgbPicture;

int style_of(int k) { return (5 * k + 2) % STY_STYLE_COUNT; }

// The host's road for one frame of its stream: the stylized I420 picture.
I420Picture host_stylizes(StyContext* context, const StyRgbImage& image, int style) {
  const int32_t w = image.width, h = image.height;
  I420Picture frame = sty::test::empty_i420(w, h);
  const sty::color::I420Planes planes = frame.planes();
  sty::test::libyuv_to_j420(image.format, image.data, image.stride, planes.y, planes.y_stride,
                            planes.u, planes.v, planes.uv_stride, w, h);
  StyImage yuv = frame.image();
  EXPECT_EQ(sty_process(context, &yuv, &yuv, style), STY_OK);
  return frame;
}

// And back to a picture of format, alpha then copied from the input where both have it.
RgbPicture host_picture(I420Picture& frame, const StyRgbImage& input, int32_t format) {
  const int32_t w = input.width, h = input.height;
  const sty::color::I420Planes planes = frame.planes();
  RgbPicture out = blank_picture(w, h, format);
  sty::test::libyuv_from_j420(planes.y, planes.y_stride, planes.u, planes.v, planes.uv_stride,
                              format, out.image.data, out.image.stride, w, h);
  const sty::color::PackedFormat& f = sty::color::kPackedFormats[format];
  const sty::color::PackedFormat& g = sty::color::kPackedFormats[input.format];
  if (f.a >= 0 && g.a >= 0) {
    for (int32_t r = 0; r < h; ++r) {
      for (int32_t x = 0; x < w; ++x) {
        out.image.data[r * out.image.stride + x * f.bytes + f.a] =
            input.data[r * input.stride + x * g.bytes + g.a];
      }
    }
  }
  return out;
}

// Three contexts in step: the host's, the entry's into a picture of another format, the entry's in
// place.
TEST(RgbEntryLibyuv, EqualsTheHostsRoadThroughLibyuv) {
  static const sty::test::Video clip =
      sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  const int32_t sizes[][2] = {{1, 1}, {7, 3}, {16, 8}, {33, 17}, {321, 241}, {641, 363}};
  for (const auto& size : sizes) {
    const int32_t w = size[0], h = size[1];
    for (int32_t format = STY_RGB24; format <= STY_ABGR; ++format) {
      const int32_t out_format = (format + 3) % (STY_ABGR + 1);
      int status = 0;
      StyContext* host = sty_create(w, h, nullptr, &status);
      StyContext* apart = sty_create(w, h, nullptr, &status);
      StyContext* in_place = sty_create(w, h, nullptr, &status);
      ASSERT_EQ(status, STY_OK);
      for (int k = 0; k < 3; ++k) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + " format " +
                                  std::to_string(format) + " frame " + std::to_string(k);
        RgbPicture in = clip_picture(clip, k, w, h, format);
        I420Picture stylized = host_stylizes(host, in.image, style_of(k));
        const RgbPicture expected_apart = host_picture(stylized, in.image, out_format);
        const RgbPicture expected_in_place = host_picture(stylized, in.image, format);
        RgbPicture out = blank_picture(w, h, out_format);
        ASSERT_EQ(sty_process_rgb(apart, &in.image, &out.image, style_of(k)), STY_OK);
        EXPECT_TRUE(out.bytes == expected_apart.bytes) << where << " into " << out_format;
        ASSERT_EQ(sty_process_rgb(in_place, &in.image, &in.image, style_of(k)), STY_OK);
        EXPECT_TRUE(in.bytes == expected_in_place.bytes) << where << " in place";
      }
      sty_destroy(host);
      sty_destroy(apart);
      sty_destroy(in_place);
    }
  }
}

}  // namespace
