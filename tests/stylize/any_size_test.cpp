// Pictures off the 8 x 4 grid: a context of that size gives, frame by frame, exactly what a context
// of the padded size gives for the picture padded with its last column and row and cropped back;
// in every layout, in and out of place, in the steady and the refined mode and both, on several
// threads. And what it rejects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pictures.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"
#include "support/test_support.h"

namespace {

using sty::test::chroma_side;
using sty::test::ContextPtr;
using sty::test::i420_size;
using sty::test::kLayouts;
using sty::test::Layout;
using sty::test::Picture;
using Frames = std::vector<std::vector<uint8_t>>;

int style_of(int k) { return (5 * k + 2) % STY_STYLE_COUNT; }

// dst (dst_w x dst_h) from src (src_w x src_h), sample (x, y) from (min(x, src_w - 1),
// min(y, src_h - 1)): a crop where dst is smaller, the last column and row repeated where larger.
void fit_plane(const uint8_t* src, int src_w, int src_h, uint8_t* dst, int dst_w, int dst_h) {
  for (int y = 0; y < dst_h; ++y) {
    const uint8_t* row = src + static_cast<size_t>(std::min(y, src_h - 1)) * src_w;
    for (int x = 0; x < dst_w; ++x)
      dst[static_cast<size_t>(y) * dst_w + x] = row[std::min(x, src_w - 1)];
  }
}

std::vector<uint8_t> fit_i420(const std::vector<uint8_t>& src, int src_w, int src_h, int dst_w,
                              int dst_h) {
  std::vector<uint8_t> dst(i420_size(dst_w, dst_h));
  const size_t src_n = static_cast<size_t>(src_w) * src_h,
               dst_n = static_cast<size_t>(dst_w) * dst_h;
  const int scw = chroma_side(src_w), sch = chroma_side(src_h);
  const int dcw = chroma_side(dst_w), dch = chroma_side(dst_h);
  const size_t src_q = static_cast<size_t>(scw) * sch, dst_q = static_cast<size_t>(dcw) * dch;
  fit_plane(src.data(), src_w, src_h, dst.data(), dst_w, dst_h);
  fit_plane(src.data() + src_n, scw, sch, dst.data() + dst_n, dcw, dch);
  fit_plane(src.data() + src_n + src_q, scw, sch, dst.data() + dst_n + dst_q, dcw, dch);
  return dst;
}

StyOptions options_of(bool steady, int threads, bool refine = false) {
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = steady ? 1 : 0;
  options.threads = threads;
  options.refine = refine ? 1 : 0;
  return options;
}

ContextPtr create(int w, int h, const StyOptions& options) {
  int status = 1;
  ContextPtr c(sty_create(w, h, &options, &status));
  EXPECT_NE(c, nullptr) << w << " x " << h;
  EXPECT_EQ(status, STY_OK);
  return c;
}

// The host's way: each frame padded to the grid by repeating its last column and row, stylized by
// a context of the padded size, cropped back.
Frames padded_and_cropped(const Frames& frames, int w, int h, bool steady, bool refine = false) {
  const int pw = (w + 7) / 8 * 8, ph = (h + 3) / 4 * 4;
  ContextPtr c = create(pw, ph, options_of(steady, 1, refine));
  Frames out;
  for (size_t k = 0; k < frames.size(); ++k) {
    std::vector<uint8_t> padded = fit_i420(frames[k], w, h, pw, ph);
    StyImage image;
    EXPECT_EQ(sty_image_packed(&image, padded.data(), padded.size(), pw, ph, STY_LAYOUT_I420),
              STY_OK);
    EXPECT_EQ(sty_process(c.get(), &image, &image, style_of(static_cast<int>(k))), STY_OK);
    out.push_back(fit_i420(padded, pw, ph, w, h));
  }
  return out;
}

// A real picture of any size: the source frame repeated in both directions (so that large sizes
// hold seams, and the last column and row lie anywhere in it), starting at an even offset.
std::vector<uint8_t> tile(const std::vector<uint8_t>& src, int src_w, int src_h, int w, int h,
                          int x0, int y0) {
  std::vector<uint8_t> dst(i420_size(w, h));
  const auto plane = [&](const uint8_t* s, int sw, int sh, uint8_t* d, int dw, int dh, int ox,
                         int oy) {
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        d[static_cast<size_t>(y) * dw + x] =
            s[static_cast<size_t>((y + oy) % sh) * sw + (x + ox) % sw];
      }
    }
  };
  const size_t sn = static_cast<size_t>(src_w) * src_h, sq = sn / 4;
  const size_t n = static_cast<size_t>(w) * h;
  const size_t q = static_cast<size_t>(chroma_side(w)) * chroma_side(h);
  plane(src.data(), src_w, src_h, dst.data(), w, h, x0, y0);
  for (int c = 0; c < 2; ++c) {
    plane(src.data() + sn + c * sq, src_w / 2, src_h / 2, dst.data() + n + c * q, chroma_side(w),
          chroma_side(h), x0 / 2, y0 / 2);
  }
  return dst;
}

// The pictures of one test: frames of a clip, or the still photo shown again and again.
struct Scene {
  int w, h;
  const char* source;  // a Y4M clip in tests/data, or the photo
  int x0, y0;          // where in the source the picture starts
};

Frames frames_of(const Scene& s, int count) {
  Frames frames;
  if (std::string(s.source) == "photo") {
    const std::vector<uint8_t> photo =
        sty::test::read_file(sty::test::data_path("coffee_600x400.i420"));
    for (int k = 0; k < count; ++k) frames.push_back(tile(photo, 600, 400, s.w, s.h, s.x0, s.y0));
    return frames;
  }
  const sty::test::Video video = sty::test::read_y4m(sty::test::data_path(s.source));
  for (int k = 0; k < count; ++k) {
    frames.push_back(tile(video.frames[k], video.width, video.height, s.w, s.h, s.x0, s.y0));
  }
  return frames;
}

std::string name_of(const Scene& s) {
  return std::to_string(s.w) + " x " + std::to_string(s.h) + " of " + s.source;
}

// One stream of frames through a context of the picture's own size, from in_layout into
// out_layout (in place: the input's planes).
void expect_padded_result(const Scene& scene, const Frames& frames, const Frames& want,
                          const Layout& in_layout, const Layout* out_layout,
                          const StyOptions& options) {
  SCOPED_TRACE(std::string(in_layout.name) +
               (out_layout ? std::string(" into ") + out_layout->name : std::string(", in place")) +
               ", " + std::to_string(options.threads) + " threads" +
               (options.steady ? ", steady" : "") + (options.refine ? ", refine" : ""));
  ContextPtr c = create(scene.w, scene.h, options);
  for (size_t k = 0; k < frames.size(); ++k) {
    Picture in = sty::test::make_picture(in_layout, scene.w, scene.h);
    sty::test::write_i420(frames[k], in.image);
    const Picture before = in;
    Picture out = out_layout ? sty::test::make_picture(*out_layout, scene.w, scene.h) : Picture{};
    const StyImage& target = out_layout ? out.image : in.image;
    ASSERT_EQ(sty_process(c.get(), &in.image, &target, style_of(static_cast<int>(k))), STY_OK);
    EXPECT_EQ(sty::test::read_i420(target), want[k]) << "frame " << k;
    EXPECT_TRUE(sty::test::guards_intact(out_layout ? out : in)) << "frame " << k;
    if (out_layout) {
      EXPECT_EQ(in.bytes, before.bytes) << "input written, frame " << k;
    }
  }
}

TEST(AnySize, EveryLayoutInAndOutOfPlaceGivesThePaddedPictureCropped) {
  const Scene scenes[] = {
      {1, 1, "walkers_320x240.y4m", 160, 120},  {7, 3, "walkers_320x240.y4m", 150, 100},
      {9, 5, "city_cut_320x180.y4m", 100, 60},  {8, 3, "walkers_320x240.y4m", 0, 0},
      {6, 4, "walkers_320x240.y4m", 40, 80},    {321, 241, "walkers_320x240.y4m", 0, 0},
      {318, 179, "city_cut_320x180.y4m", 2, 0},
  };
  const int count = 3;
  const size_t layouts = std::size(kLayouts);
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(name_of(scene));
    const Frames frames = frames_of(scene, count);
    const Frames want = padded_and_cropped(frames, scene.w, scene.h, false);
    for (size_t l = 0; l < layouts; ++l) {
      const StyOptions options = options_of(false, 1);
      expect_padded_result(scene, frames, want, kLayouts[l], nullptr, options);
      expect_padded_result(scene, frames, want, kLayouts[l], &kLayouts[(l + 3) % layouts], options);
    }
  }
}

TEST(AnySize, NearHdStillsAndSteadyVideoOnSeveralThreadsGiveThePaddedPictureCropped) {
  const Scene scenes[] = {
      {1279, 719, "walkers_320x240.y4m", 0, 0},
      {1277, 717, "walkers_320x240.y4m", 100, 60},
      {599, 399, "photo", 0, 0},
      {321, 241, "city_cut_320x180.y4m", 10, 4},
  };
  const struct {
    int in_layout, out_layout;  // into kLayouts; out_layout -1: in place
    int threads;
  } runs[] = {{3, -1, 1}, {4, 0, 3}, {7, 2, 4}};
  const int count = 4;
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(name_of(scene));
    const Frames frames = frames_of(scene, count);
    for (const bool refine : {false, true}) {
      for (const bool steady : {false, true}) {
        const Frames want = padded_and_cropped(frames, scene.w, scene.h, steady, refine);
        for (const auto& run : runs) {
          expect_padded_result(scene, frames, want, kLayouts[run.in_layout],
                               run.out_layout < 0 ? nullptr : &kLayouts[run.out_layout],
                               options_of(steady, run.threads, refine));
        }
      }
    }
  }
}

// Bytes a plane of rows x columns samples covers, from its first sample to its last.
size_t extent(int rows, int columns, int row_stride, int pixel_stride) {
  return static_cast<size_t>(rows - 1) * row_stride +
         static_cast<size_t>(columns - 1) * pixel_stride + 1;
}

// The checks count the rounded-up chroma planes of odd sides: a byte short of them, a stride too
// short for them and an overlap within them are rejected, and the exact fit is taken.
TEST(AnySize, LengthsStridesAndOverlapsCountTheRoundedUpChroma) {
  for (const auto& [w, h] : {std::pair{7, 3}, {321, 241}}) {
    const int cw = chroma_side(w), ch = chroma_side(h);
    for (const int layout : {STY_LAYOUT_I420, STY_LAYOUT_NV12, STY_LAYOUT_NV21}) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", layout " +
                   std::to_string(layout));
      ContextPtr c = create(w, h, options_of(false, 1));
      // The input at the start of the buffer, the output right after it.
      const size_t frame = i420_size(w, h);
      std::vector<uint8_t> buffer(2 * frame);
      std::vector<uint8_t> source = sty::test::random_bytes(frame, 11);
      std::memcpy(buffer.data(), source.data(), frame);
      StyImage in, out;
      ASSERT_EQ(sty_image_packed(&in, buffer.data(), frame, w, h, layout), STY_OK);
      ASSERT_EQ(sty_image_packed(&out, buffer.data() + frame, frame, w, h, layout), STY_OK);
      const size_t y_extent = extent(h, w, in.y_stride, 1);
      const size_t uv_extent = extent(ch, cw, in.uv_stride, in.uv_pixel_stride);
      const std::vector<uint8_t> before = buffer;

      struct Case {
        const char* name;
        int status;
        void (*change)(StyImage& in, StyImage& out, size_t y_extent, size_t uv_extent);
      };
      const Case cases[] = {
          {"input luma a byte short", STY_ERR_BUFFER_TOO_SMALL,
           [](StyImage& i, StyImage&, size_t y, size_t) { i.y_length = y - 1; }},
          {"input U a byte short", STY_ERR_BUFFER_TOO_SMALL,
           [](StyImage& i, StyImage&, size_t, size_t uv) { i.u_length = uv - 1; }},
          {"output V a byte short", STY_ERR_BUFFER_TOO_SMALL,
           [](StyImage&, StyImage& o, size_t, size_t uv) { o.v_length = uv - 1; }},
          {"output chroma stride short of the last sample", STY_ERR_BAD_STRIDE,
           [](StyImage&, StyImage& o, size_t, size_t) {
             o.uv_stride = (o.width + 1) / 2 * o.uv_pixel_stride - 1;
           }},
          {"output U on the last luma byte", STY_ERR_OVERLAP,
           [](StyImage&, StyImage& o, size_t y, size_t) {
             o.u = o.y + y - 1;
             o.u_length = 0;
           }},
          {"output luma on the input's last chroma byte", STY_ERR_OVERLAP,
           [](StyImage& i, StyImage& o, size_t, size_t uv) {
             o.y = std::max(i.u, i.v) + uv - 1;
             o.y_length = 0;
           }},
          {"exact lengths", STY_OK,
           [](StyImage& i, StyImage& o, size_t y, size_t uv) {
             i.y_length = o.y_length = y;
             i.u_length = i.v_length = o.u_length = o.v_length = uv;
           }},
      };
      for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StyImage i = in, o = out;
        k.change(i, o, y_extent, uv_extent);
        EXPECT_EQ(sty_process(c.get(), &i, &o, 0), k.status);
        if (k.status != STY_OK) {
          EXPECT_EQ(buffer, before);
        }
      }
      if (layout == STY_LAYOUT_I420) {
        // V right after U's rounded-up plane is apart; a byte sooner it shares U's last sample.
        StyImage o = out;
        o.v = o.u + uv_extent - 1;
        o.v_length = 0;
        EXPECT_EQ(sty_process(c.get(), &in, &o, 0), STY_ERR_OVERLAP);
        o.v = o.u + uv_extent;
        EXPECT_EQ(sty_process(c.get(), &in, &o, 0), STY_OK);
      }
    }
  }
}

}  // namespace
