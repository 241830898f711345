// The RGB entry: the same bytes as converting the picture to I420, stylizing that with
// sty_process and converting back (the conversions checked against libyuv in
// rgb_libyuv_tests), in every format, at odd sizes, in place and out, with worker threads; the
// alpha rules; every rejection leaves both pictures as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "color/rgb_i420.h"
#include "stylize/rgb_pictures.h"
#include "stylizeTamro/context.h"
#include "support/test_support.h"

namespace {

using sty::test::blank_picture;
using sty::test::clip_picture;
using sty::test::I420Picture;
using sty::test::RgbPicture;

// Inputs cut from the clip go two ways. expected_outputs takes them through to_i420, sty_process
// and i420_to_rgb_part, while the test hands them to sty_process_rgb, and the two results are
// compared as whole byte vectors, guard bytes included. Frames given to one context form a stream,
// so both ways must see the same frames in the same order, with the style that style_of gives for
// each. The rejection test needs no such reference: it compares both buffers with copies taken
// before the calls.
const sty::test::Video& clip() {
  static const sty::test::Video video =
      sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  return video;
}

// With nine styles, frames 0 to 3 get styles 3, 5, 7 and 0, so the style changes at each frame. A
// test must pass the same k here as expected_outputs does, or the two streams part.
int style_of(int k) { return (2 * k + 3) % STY_STYLE_COUNT; }

// The picture's I420 planes at its own size, through the library's conversion; its alpha into
// alpha where that is not null.
I420Picture to_i420(const StyRgbImage& image, std::vector<uint8_t>* alpha = nullptr) {
  const int32_t w = image.width, h = image.height;
  // Both sides are rounded up to even, because the conversion here fills a padded frame: 7 x 3
  // becomes 8 x 4, and 1 x 1 becomes 2 x 2.
  const int32_t fw = (w + 1) / 2 * 2, fh = (h + 1) / 2 * 2;
  std::vector<uint8_t> frame(static_cast<size_t>(fw) * fh * 3 / 2);
  uint8_t* y = frame.data();
  // U follows the luma and V follows a quarter as many U bytes. For 8 x 4 that is U at 32 and V at
  // 40 in a buffer of 48 bytes; the divisions are exact because both sides are even.
  const sty::color::I420Planes padded{y, y + fw * fh, y + fw * fh * 5 / 4, fw, fw / 2};
  // One byte a pixel in rows of w, without padding, whatever the stride of the picture.
  if (alpha) alpha->assign(static_cast<size_t>(w) * h, 0);
  sty::color::rgb_to_i420_part({image.data, image.stride, w, h, image.format}, padded, fw, fh,
                               alpha ? alpha->data() : nullptr, 0, 1);
  I420Picture out = sty::test::empty_i420(w, h);
  const sty::color::I420Planes planes = out.planes();
  // Rounded up, so an odd last column or row still has its chroma sample. cw equals fw / 2: for w
  // = 7 both are 4.
  const int32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  // Row by row, since the strides differ when w is odd. At 7 x 3 this drops the eighth column and
  // the fourth row of the padded luma.
  for (int32_t r = 0; r < h; ++r) std::memcpy(planes.y + r * w, padded.y + r * fw, w);
  for (int32_t r = 0; r < ch; ++r) {
    std::memcpy(planes.u + r * cw, padded.u + r * (fw / 2), cw);
    std::memcpy(planes.v + r * cw, padded.v + r * (fw / 2), cw);
  }
  return out;
}

// What the entry must give: each picture to I420, stylized by sty_process in one context, and
// back into a picture of out_format with alpha from the input where it has alpha.
std::vector<RgbPicture> expected_outputs(const std::vector<RgbPicture>& inputs,
                                         int32_t out_format) {
  // The list must not be empty, and its pictures must share one size and one format: the first one
  // decides for all.
  const int32_t w = inputs[0].image.width, h = inputs[0].image.height;
  int status = 0;
  // One context for the whole list, not one a frame, so that whatever a frame leaves behind
  // reaches the next one as it does in the entry under test.
  StyContext* context = sty_create(w, h, nullptr, &status);
  EXPECT_EQ(status, STY_OK);
  std::vector<RgbPicture> out;
  // A negative offset marks a format without alpha.
  const bool alpha_kept = sty::color::kPackedFormats[inputs[0].image.format].a >= 0;
  for (size_t k = 0; k < inputs.size(); ++k) {
    std::vector<uint8_t> alpha;
    I420Picture frame = to_i420(inputs[k].image, &alpha);
    StyImage image = frame.image();
    EXPECT_EQ(sty_process(context, &image, &image, style_of(static_cast<int>(k))), STY_OK);
    RgbPicture result = blank_picture(w, h, out_format);
    // The result starts as all guard bytes and the conversion fills in the pixels, so comparing
    // whole vectors also shows a write into the margins or the row padding. With null alpha, an
    // output format that has alpha gets 255.
    sty::color::i420_to_rgb_part(frame.planes(), result.image.data, result.image.stride, w, h,
                                 out_format, alpha_kept ? alpha.data() : nullptr, 0, 1);
    // Moved because image points into bytes; moving the vector keeps its buffer, so the pointer
    // stays good.
    out.push_back(std::move(result));
  }
  sty_destroy(context);
  return out;
}

struct Size {
  int32_t w, h;
};
// Odd and even sides, down to a single pixel. 321 x 241 is one more than the clip each way, so
// clip_picture wraps round to the clip's first column and row there.
const Size kSizes[] = {{1, 1}, {7, 3}, {8, 4}, {2, 9}, {33, 17}, {45, 31}, {321, 241}};
constexpr int kFrames = 3;

std::string where(Size s, int32_t in_format, int32_t out_format, int k) {
  return std::to_string(s.w) + "x" + std::to_string(s.h) + " format " + std::to_string(in_format) +
         " to " + std::to_string(out_format) + " frame " + std::to_string(k);
}

// Frames of one stream, out of place and in place, in every format; the guards of both pictures
// stay.
TEST(RgbEntry, EqualsStylizingTheConvertedI420Picture) {
  for (const Size s : kSizes) {
    for (int32_t format = STY_RGB24; format <= STY_ABGR; ++format) {
      std::vector<RgbPicture> inputs;
      for (int k = 0; k < kFrames; ++k) inputs.push_back(clip_picture(clip(), k, s.w, s.h, format));
      const std::vector<RgbPicture> expected = expected_outputs(inputs, format);
      int status = 0;
      // Two contexts, because each frame is processed twice: through a single one, every frame
      // would enter the stream two times and no longer match the reference.
      StyContext* apart = sty_create(s.w, s.h, nullptr, &status);
      StyContext* in_place = sty_create(s.w, s.h, nullptr, &status);
      ASSERT_EQ(status, STY_OK);
      for (int k = 0; k < kFrames; ++k) {
        // Taken before the first call, to show that an out of place call leaves its input alone.
        // The in place call overwrites inputs[k], so it has to come last.
        const std::vector<uint8_t> input = inputs[k].bytes;
        RgbPicture out = blank_picture(s.w, s.h, format);
        ASSERT_EQ(sty_process_rgb(apart, &inputs[k].image, &out.image, style_of(k)), STY_OK);
        EXPECT_TRUE(out.bytes == expected[k].bytes) << where(s, format, format, k);
        EXPECT_TRUE(inputs[k].bytes == input) << where(s, format, format, k) << ": input written";
        RgbPicture& same = inputs[k];
        ASSERT_EQ(sty_process_rgb(in_place, &same.image, &same.image, style_of(k)), STY_OK);
        EXPECT_TRUE(same.bytes == expected[k].bytes) << where(s, format, format, k) << " in place";
      }
      sty_destroy(apart);
      sty_destroy(in_place);
    }
  }
}

// Every pair of formats: alpha from the input where it has alpha, 255 where only the output has.
TEST(RgbEntry, ConvertsBetweenEveryPairOfFormats) {
  const Size s{45, 31};
  for (int32_t in_format = STY_RGB24; in_format <= STY_ABGR; ++in_format) {
    for (int32_t out_format = STY_RGB24; out_format <= STY_ABGR; ++out_format) {
      std::vector<RgbPicture> inputs;
      // Frame 4 gives the first pixel an alpha of 0 * 3 + 0 * 5 + 4 = 4, which differs from both
      // the 255 of a filled-in alpha and the guard byte 0xA5.
      inputs.push_back(clip_picture(clip(), 4, s.w, s.h, in_format));
      const std::vector<RgbPicture> expected = expected_outputs(inputs, out_format);
      int status = 0;
      StyContext* context = sty_create(s.w, s.h, nullptr, &status);
      RgbPicture out = blank_picture(s.w, s.h, out_format);
      ASSERT_EQ(sty_process_rgb(context, &inputs[0].image, &out.image, style_of(0)), STY_OK);
      EXPECT_TRUE(out.bytes == expected[0].bytes) << where(s, in_format, out_format, 0);
      const sty::color::PackedFormat& f = sty::color::kPackedFormats[out_format];
      const sty::color::PackedFormat& g = sty::color::kPackedFormats[in_format];
      if (f.a >= 0) {
        // The alpha rule is checked here directly on the first pixel, without the library's
        // conversions that expected_outputs relies on. f.a is the offset of alpha within a pixel.
        const uint8_t first = out.image.data[f.a];
        EXPECT_EQ(first, g.a >= 0 ? inputs[0].image.data[g.a] : 255)
            << where(s, in_format, out_format, 0);
      }
      sty_destroy(context);
    }
  }
}

// One thread and several give the same bytes, frame after frame, in the steady mode too.
TEST(RgbEntry, WorkerThreadsGiveTheSameBytes) {
  const Size s{321, 241};
  std::vector<RgbPicture> inputs;
  for (int k = 0; k < kFrames; ++k) inputs.push_back(clip_picture(clip(), k, s.w, s.h, STY_BGRA));
  for (const int steady : {0, 1}) {
    // Index 0 holds the frames made with one thread, index 1 those made with four.
    std::vector<std::vector<uint8_t>> outputs[2];
    for (const int threads : {1, 4}) {
      StyOptions options = STY_OPTIONS_INIT;
      options.threads = threads;
      options.steady = steady;
      int status = 0;
      StyContext* context = sty_create(s.w, s.h, &options, &status);
      ASSERT_EQ(status, STY_OK);
      for (int k = 0; k < kFrames; ++k) {
        RgbPicture out = blank_picture(s.w, s.h, STY_RGB24);
        ASSERT_EQ(sty_process_rgb(context, &inputs[k].image, &out.image, style_of(k)), STY_OK);
        outputs[threads == 4].push_back(out.bytes);
      }
      sty_destroy(context);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]) << "steady " << steady;
    // expected_outputs creates its context with null options, so it is the reference for the
    // default mode; steady outputs are compared between the thread counts.
    if (steady == 0) {
      const std::vector<RgbPicture> expected = expected_outputs(inputs, STY_RGB24);
      for (int k = 0; k < kFrames; ++k) EXPECT_TRUE(outputs[1][k] == expected[k].bytes) << k;
    }
  }
}

// A rejected call writes neither picture.
TEST(RgbEntry, RejectsWhatItCannotTakeAndTouchesNothing) {
  constexpr int32_t w = 21, h = 13;
  int status = 0;
  StyContext* context = sty_create(w, h, nullptr, &status);
  ASSERT_EQ(status, STY_OK);
  RgbPicture in = clip_picture(clip(), 0, w, h, STY_RGBA);
  RgbPicture out = blank_picture(w, h, STY_BGR24);
  const std::vector<uint8_t> in_bytes = in.bytes, out_bytes = out.bytes;
  // Copies of the descriptions, not of the pixels: both still point into in.bytes and out.bytes.
  const StyRgbImage good_in = in.image, good_out = out.image;

  struct Case {
    const char* what;
    int expected;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It gets both descriptions, as the overlap cases build the output from the input.
    void (*spoil)(StyRgbImage* in, StyRgbImage* out);
    int style;
  };
  // An input row takes 21 * 4 = 84 bytes, so a stride of 83 is one short. The output's stride is
  // 21 * 3 + 7 = 70, too little once its format has four bytes a pixel. Lengths leave out the
  // padding after the last row: the input's is 91 * 12 + 84 = 1176, so one byte less no longer
  // holds the picture.
  const Case cases[] = {
      {"null input data", STY_ERR_NULL_FRAME,
       [](StyRgbImage* i, StyRgbImage*) { i->data = nullptr; }, 0},
      {"null output data", STY_ERR_NULL_FRAME,
       [](StyRgbImage*, StyRgbImage* o) { o->data = nullptr; }, 0},
      {"format -1", STY_ERR_BAD_FORMAT, [](StyRgbImage* i, StyRgbImage*) { i->format = -1; }, 0},
      {"format 6", STY_ERR_BAD_FORMAT, [](StyRgbImage*, StyRgbImage* o) { o->format = 6; }, 0},
      {"width", STY_ERR_SIZE_MISMATCH, [](StyRgbImage* i, StyRgbImage*) { i->width -= 1; }, 0},
      {"height", STY_ERR_SIZE_MISMATCH, [](StyRgbImage*, StyRgbImage* o) { o->height += 1; }, 0},
      {"input stride", STY_ERR_BAD_STRIDE,
       [](StyRgbImage* i, StyRgbImage*) { i->stride = i->width * 4 - 1; }, 0},
      {"output stride, 4 bytes a pixel", STY_ERR_BAD_STRIDE,
       [](StyRgbImage*, StyRgbImage* o) { o->format = STY_ARGB; }, 0},
      {"negative stride", STY_ERR_BAD_STRIDE,
       [](StyRgbImage* i, StyRgbImage*) { i->stride = -i->stride; }, 0},
      {"input one byte short", STY_ERR_BUFFER_TOO_SMALL,
       [](StyRgbImage* i, StyRgbImage*) { i->length -= 1; }, 0},
      {"output one byte short", STY_ERR_BUFFER_TOO_SMALL,
       [](StyRgbImage*, StyRgbImage* o) { o->length -= 1; }, 0},
      {"output inside the input", STY_ERR_OVERLAP,
       [](StyRgbImage* i, StyRgbImage* o) {
         *o = *i;
         // One RGBA pixel further on: the two pictures share memory without being the same
         // picture.
         o->data += 4;
         // Unknown length, so the overlap is what the call has to report.
         o->length = 0;
       },
       0},
      {"in place in another format", STY_ERR_OVERLAP,
       [](StyRgbImage* i, StyRgbImage* o) {
         *o = *i;
         // Also four bytes a pixel, so stride and length stay valid and the format alone differs.
         o->format = STY_BGRA;
       },
       0},
      {"in place with another stride", STY_ERR_OVERLAP,
       [](StyRgbImage* i, StyRgbImage* o) {
         *o = *i;
         // 90 still holds a row of 84 bytes, and the length still suffices, so the differing
         // stride is all that rules out working in place.
         o->stride -= 1;
       },
       0},
      {"style -1", STY_ERR_BAD_STYLE, [](StyRgbImage*, StyRgbImage*) {}, -1},
      {"style 9", STY_ERR_BAD_STYLE, [](StyRgbImage*, StyRgbImage*) {}, STY_STYLE_COUNT},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so that one case's damage does not reach the next.
    StyRgbImage i = good_in, o = good_out;
    c.spoil(&i, &o);
    EXPECT_EQ(sty_process_rgb(context, &i, &o, c.style), c.expected) << c.what;
    EXPECT_TRUE(in.bytes == in_bytes) << c.what;
    EXPECT_TRUE(out.bytes == out_bytes) << c.what;
  }
  EXPECT_EQ(sty_process_rgb(context, nullptr, &good_out, 0), STY_ERR_NULL_FRAME);
  EXPECT_EQ(sty_process_rgb(context, &good_in, nullptr, 0), STY_ERR_NULL_FRAME);
  EXPECT_EQ(sty_process_rgb(nullptr, &good_in, &good_out, 0), STY_ERR_NOT_INITIALISED);
  EXPECT_TRUE(in.bytes == in_bytes && out.bytes == out_bytes);
  // A length of 0 is not known, and not checked.
  StyRgbImage unknown = good_in;
  // This call succeeds and writes into out, so it must follow the last comparison with out_bytes.
  unknown.length = 0;
  EXPECT_EQ(sty_process_rgb(context, &unknown, &good_out, 0), STY_OK);
  EXPECT_STREQ(sty_status_text(STY_ERR_BAD_FORMAT), "unknown pixel format");
  sty_destroy(context);
}

// Frames through either entry are one stream: RGB and I420 frames in turn give what I420 frames
// alone give.
TEST(RgbEntry, SharesTheStreamWithTheI420Entry) {
  const Size s{64, 36};
  std::vector<RgbPicture> inputs;
  for (int k = 0; k < 4; ++k) inputs.push_back(clip_picture(clip(), k, s.w, s.h, STY_RGB24));
  const std::vector<RgbPicture> expected = expected_outputs(inputs, STY_RGB24);
  int status = 0;
  StyContext* context = sty_create(s.w, s.h, nullptr, &status);
  for (int k = 0; k < 4; ++k) {
    RgbPicture out = blank_picture(s.w, s.h, STY_RGB24);
    // Frames 0 and 2 enter as RGB, 1 and 3 as I420, all through one context, while the reference
    // had all four as I420. State kept apart for each entry could show from frame 1 on.
    if (k % 2 == 0) {
      ASSERT_EQ(sty_process_rgb(context, &inputs[k].image, &out.image, style_of(k)), STY_OK);
    } else {
      I420Picture frame = to_i420(inputs[k].image);
      StyImage image = frame.image();
      ASSERT_EQ(sty_process(context, &image, &image, style_of(k)), STY_OK);
      // RGB24 has no alpha, hence the null. This is the same way back that expected_outputs takes,
      // so the frames can be compared byte for byte.
      sty::color::i420_to_rgb_part(frame.planes(), out.image.data, out.image.stride, s.w, s.h,
                                   STY_RGB24, nullptr, 0, 1);
    }
    EXPECT_TRUE(out.bytes == expected[k].bytes) << "frame " << k;
  }
  sty_destroy(context);
}

}  // namespace
