// The context API against the frame API: every layout and stride, in place and out of place, the
// rejections, independent contexts side by side and on threads, and reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pictures.h"
#include "segment/label_capacity.h"
#include "stylize/context_state.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"
#include "support/test_support.h"

namespace {

using sty::test::ContextPtr;
using sty::test::guards_intact;
using sty::test::kLayouts;
using sty::test::Layout;
using sty::test::make_picture;
using sty::test::Picture;
using sty::test::read_i420;
using sty::test::Video;
using sty::test::write_i420;

// Runs pictures through contexts and compares the bytes with a reference made another way: by the
// frame API, or by a context that saw the same frames alone. Both sides must see the same frames
// in the same order with the same styles, starting from a new or reset context, because labels
// carry over from one frame to the next. The rejection tests work differently: they keep a copy of
// the buffers and check both the status and that no byte changed. Creation is probed at the edges
// of its size and option ranges. The growth test also reads a field of the context itself, so it
// depends on the internal header.
constexpr int kFrames = 5;

// The local static reads the file at the first call and keeps it for the whole run. Callers copy a
// frame before processing it, since processing in place would need to write into it.
const Video& clip() {
  static const Video video = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  return video;
}

// Before the modulo, frames 0 to 4 give 1, 4, 7, 10, 13. Reference and tested run must both pass
// the frame's own number k, or they would ask for different styles.
int style_of(int k) { return (3 * k + 1) % STY_STYLE_COUNT; }

// What the frame API gives for frames 0 ... count - 1 of an I420 sequence, in I420.
std::vector<std::vector<uint8_t>> frame_api_outputs(const std::vector<std::vector<uint8_t>>& frames,
                                                    int w, int h) {
  // The calls go Init, one Processing call per frame in order, then Clear. The pointer Init
  // returns is checked but not passed on: the later calls take no handle, so two such sequences
  // must not be interleaved.
  std::vector<std::vector<uint8_t>> out;
  EXPECT_NE(Init_Stylization(w, h), nullptr);
  for (size_t k = 0; k < frames.size(); ++k) {
    // Processing writes its result over its input, so it gets a copy and the caller's frames stay
    // usable as input for the context run.
    std::vector<uint8_t> f = frames[k];
    EXPECT_EQ(
        Processing_Stylization(f.data(), w, h, style_of(static_cast<int>(k)), STY_FORMAT_I420),
        STY_OK);
    out.push_back(f);
  }
  Clear_Stylization();
  return out;
}

ContextPtr create(int w, int h) {
  int status = 1;
  ContextPtr c(sty_create(w, h, nullptr, &status));
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure the
  // caller therefore goes on with a null pointer.
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(status, STY_OK);
  return c;
}

// The iterator pair copies the first count frames, so callers may change what they get. count must
// not exceed the number of frames in the clip.
std::vector<std::vector<uint8_t>> clip_frames(int count) {
  return {clip().frames.begin(), clip().frames.begin() + count};
}

TEST(Context, EveryLayoutInAndOutOfPlaceGivesTheFrameApiPicture) {
  const int w = clip().width, h = clip().height;
  const auto frames = clip_frames(kFrames);
  // Computed once, in I420. Each layout is converted back to I420 before comparing, so this one
  // sequence serves them all.
  const auto expected = frame_api_outputs(frames, w, h);
  for (const Layout& layout : kLayouts) {
    for (const Layout& out_layout : {layout, kLayouts[3]}) {
      for (bool in_place : {true, false}) {
        if (in_place && &out_layout != &layout) continue;
        SCOPED_TRACE(std::string(layout.name) + " into " + out_layout.name +
                     (in_place ? ", in place" : ", out of place"));
        // A new context for each combination: frame 0 must meet no labels left by the run before,
        // as it met none in the reference.
        ContextPtr ctx = create(w, h);
        for (int k = 0; k < kFrames; ++k) {
          Picture in = make_picture(layout, w, h);
          write_i420(frames[k], in.image);
          Picture out = in_place ? Picture{} : make_picture(out_layout, w, h);
          // Taken after the frame is written and before processing, so that any later difference
          // in the input's bytes comes from sty_process.
          const Picture before = in;
          const StyImage& target = in_place ? in.image : out.image;
          ASSERT_EQ(sty_process(ctx.get(), &in.image, &target, style_of(k)), STY_OK);
          EXPECT_EQ(read_i420(target), expected[k]) << "frame " << k;
          if (!in_place) {
            EXPECT_EQ(in.bytes, before.bytes) << "input written, frame " << k;
          }
          EXPECT_TRUE(guards_intact(in_place ? in : out)) << "frame " << k;
        }
      }
    }
  }
}

TEST(Context, PackedDescriptionsOfEveryLayoutMatchTheStridedOnes) {
  // Odd sides round the chroma planes up.
  for (const auto& [w, h] : {std::pair{64, 32}, {7, 3}, {1, 1}, {10, 5}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    // Sizes in bytes: n for luma, cw for a chroma row, q for a chroma plane. For 7 x 3, n = 21, cw
    // = 4 and q = 4 * 2 = 8, 37 bytes in all; I420 then has U at 21 and V at 29, NV12 has them at
    // 21 and 22 with a row of 8.
    const ptrdiff_t n = w * h, cw = (w + 1) / 2, q = cw * ((h + 1) / 2);
    std::vector<uint8_t> buffer(static_cast<size_t>(n + 2 * q));
    const uint8_t* base = buffer.data();
    const struct {
      int layout;
      ptrdiff_t u, v, uv_stride;
      int pixel_stride;
    } cases[] = {
        {STY_LAYOUT_I420, n, n + q, cw, 1},
        {STY_LAYOUT_YV12, n + q, n, cw, 1},
        {STY_LAYOUT_NV12, n, n + 1, 2 * cw, 2},
        {STY_LAYOUT_NV21, n + 1, n, 2 * cw, 2},
    };
    for (const auto& c : cases) {
      StyImage d;
      ASSERT_EQ(sty_image_packed(&d, buffer.data(), buffer.size(), w, h, c.layout), STY_OK);
      EXPECT_EQ(d.y, base);
      EXPECT_EQ(d.u - base, c.u);
      EXPECT_EQ(d.v - base, c.v);
      EXPECT_EQ(d.y_stride, w);
      EXPECT_EQ(d.uv_stride, c.uv_stride);
      EXPECT_EQ(d.uv_pixel_stride, c.pixel_stride);
      EXPECT_EQ(d.y_length, static_cast<size_t>(n));
      // Each plane's length reaches exactly to the end of the frame.
      EXPECT_EQ(
          d.u + d.u_length <= base + buffer.size() && d.v + d.v_length <= base + buffer.size(),
          true);
      // Together with the check above, this says that no chroma plane runs past the buffer and at
      // least one ends exactly with it. In I420 that is V, from n + q on; in YV12 it is U.
      EXPECT_TRUE(d.u + d.u_length == base + buffer.size() ||
                  d.v + d.v_length == base + buffer.size());
      // The full size was accepted just before, so one byte less puts the boundary exactly at the
      // frame's size.
      EXPECT_EQ(sty_image_packed(&d, buffer.data(), buffer.size() - 1, w, h, c.layout),
                STY_ERR_BUFFER_TOO_SMALL);
    }
  }
  std::vector<uint8_t> buffer(64);
  StyImage d;
  // These four calls pass a length of 0, yet the status names the layout, the size or the null
  // pointer: those faults are reported whatever the length says.
  EXPECT_EQ(sty_image_packed(&d, buffer.data(), 0, 8, 4, 4), STY_ERR_BAD_OPTIONS);
  EXPECT_EQ(sty_image_packed(&d, buffer.data(), 0, 0, 4, STY_LAYOUT_I420), STY_ERR_BAD_SIZE);
  EXPECT_EQ(sty_image_packed(&d, buffer.data(), 0, 8, -1, STY_LAYOUT_I420), STY_ERR_BAD_SIZE);
  EXPECT_EQ(sty_image_packed(&d, nullptr, 0, 8, 4, STY_LAYOUT_I420), STY_ERR_NULL_FRAME);
}

TEST(Context, BadDescriptionsAreRejectedWithTheirOwnStatusTouchingNothing) {
  const int w = 64, h = 32;
  ContextPtr ctx = create(w, h);
  // The chroma stride case relies on this layout having samples two bytes apart. A row of 32
  // samples then takes 64 bytes, so width - 1 = 63 is too short; with samples one byte apart 63
  // would be plenty.
  const Layout camera = kLayouts[4];
  Picture in = make_picture(camera, w, h);
  write_i420(sty::test::random_bytes(w * h * 3 / 2, 7), in.image);
  // The case that puts V at U + 1 relies on samples one byte apart here. Two bytes apart, that
  // placement is ordinary interleaving, as in NV12, and not an overlap.
  Picture out = make_picture(kLayouts[0], w, h);
  const Picture in_before = in, out_before = out;

  // A captureless lambda converts to this plain function pointer. Each change spoils one thing, so
  // that the expected status has a single cause.
  struct Case {
    const char* name;
    int status;
    void (*change)(StyImage& in, StyImage& out);
  };
  const Case cases[] = {
      {"input luma NULL", STY_ERR_NULL_FRAME, [](StyImage& i, StyImage&) { i.y = nullptr; }},
      {"output U NULL", STY_ERR_NULL_FRAME, [](StyImage&, StyImage& o) { o.u = nullptr; }},
      {"input narrower", STY_ERR_SIZE_MISMATCH, [](StyImage& i, StyImage&) { i.width -= 8; }},
      {"output taller", STY_ERR_SIZE_MISMATCH, [](StyImage&, StyImage& o) { o.height += 4; }},
      {"pixel stride 0", STY_ERR_BAD_PIXEL_STRIDE,
       [](StyImage& i, StyImage&) { i.uv_pixel_stride = 0; }},
      {"pixel stride 3", STY_ERR_BAD_PIXEL_STRIDE,
       [](StyImage&, StyImage& o) { o.uv_pixel_stride = 3; }},
      {"luma stride short", STY_ERR_BAD_STRIDE,
       [](StyImage& i, StyImage&) { i.y_stride = i.width - 1; }},
      {"luma stride negative", STY_ERR_BAD_STRIDE,
       [](StyImage&, StyImage& o) { o.y_stride = -o.width; }},
      {"chroma stride short", STY_ERR_BAD_STRIDE,
       [](StyImage& i, StyImage&) { i.uv_stride = i.width - 1; }},
      {"input luma a byte short", STY_ERR_BUFFER_TOO_SMALL,
       [](StyImage& i, StyImage&) {
         // The last row counts for its width alone, not for a whole stride. With a stride of 64
         // this gives 64 * 31 + 63 = 2047, where 2048 bytes are needed.
         i.y_length = static_cast<size_t>(i.y_stride) * (i.height - 1) + i.width - 1;
       }},
      {"output V a byte short", STY_ERR_BUFFER_TOO_SMALL,
       [](StyImage&, StyImage& o) {
         // The same rule for chroma: with a stride of 32, 15 * 32 + 31 = 511 bytes against the 512
         // needed.
         o.v_length = static_cast<size_t>(o.uv_stride) * (o.height / 2 - 1) + o.width / 2 - 1;
       }},
      {"output on the input's luma", STY_ERR_OVERLAP,
       [](StyImage& i, StyImage& o) {
         o.y = i.y + 1;
         // A length of 0 leaves the length unchecked, as the next test shows by having such
         // descriptions accepted. The overlap is then the one thing left to report.
         o.y_length = 0;
       }},
      {"output chroma inside its luma", STY_ERR_OVERLAP,
       [](StyImage&, StyImage& o) {
         o.u = o.y + 8;
         o.u_length = 0;
       }},
      {"output U and V planes overlap", STY_ERR_OVERLAP,
       [](StyImage&, StyImage& o) { o.v = o.u + 1; }},
      {"in place with another chroma stride", STY_ERR_OVERLAP,
       [](StyImage& i, StyImage& o) {
         o = i;
         // Sharing the input's planes is in place only with the same strides. Two bytes more per
         // row put the last of the 16 chroma rows 30 bytes further on, over other input samples.
         // The lengths are cleared because the wider stride would also need longer planes.
         o.uv_stride += 2;
         o.u_length = o.v_length = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies of the descriptions only: they still point at the pixels of in and out. Each case
    // starts from a valid pair, and a stray write would show in the comparisons below.
    StyImage i = in.image, o = out.image;
    c.change(i, o);
    EXPECT_EQ(sty_process(ctx.get(), &i, &o, 0), c.status);
    EXPECT_EQ(in.bytes, in_before.bytes);
    EXPECT_EQ(out.bytes, out_before.bytes);
  }
  EXPECT_EQ(sty_process(ctx.get(), nullptr, &out.image, 0), STY_ERR_NULL_FRAME);
  EXPECT_EQ(sty_process(ctx.get(), &in.image, nullptr, 0), STY_ERR_NULL_FRAME);
  // The valid styles are 0 to STY_STYLE_COUNT - 1; these two calls take the nearest value on each
  // side.
  EXPECT_EQ(sty_process(ctx.get(), &in.image, &out.image, -1), STY_ERR_BAD_STYLE);
  EXPECT_EQ(sty_process(ctx.get(), &in.image, &out.image, STY_STYLE_COUNT), STY_ERR_BAD_STYLE);
  EXPECT_EQ(sty_process(nullptr, &in.image, &out.image, 0), STY_ERR_NOT_INITIALISED);
  EXPECT_EQ(in.bytes, in_before.bytes);
  EXPECT_EQ(out.bytes, out_before.bytes);
  // The unchanged descriptions are fine.
  EXPECT_EQ(sty_process(ctx.get(), &in.image, &out.image, 0), STY_OK);
}

// Every plane of the output against every plane of the input and every other plane of its own,
// placed on each side of it: sharing the one byte at the boundary is an overlap, ending (or
// starting) one byte short of it is not. Chroma samples one and two bytes apart, on and off the 8 x
// 4 grid.
TEST(Context, OverlapIsFoundAtTheFirstSharedByteOnEitherSideOfEveryPlane) {
  // The order matters: inputs first, then outputs, so the loop from kOutY to kOutV moves output
  // planes alone, and kPlanes is the count. names, extent and offset are indexed by it.
  enum Plane { kInY, kInU, kInV, kOutY, kOutU, kOutV, kPlanes };
  const char* const names[kPlanes] = {"input Y",  "input U",  "input V",
                                      "output Y", "output U", "output V"};
  const struct {
    int w, h, pixel_stride;
  } shapes[] = {{16, 8, 1}, {16, 8, 2}, {13, 7, 1}, {13, 7, 2}};
  for (const auto& shape : shapes) {
    const int w = shape.w, h = shape.h, ps = shape.pixel_stride;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Row ends that are not sample ends: strides with a few bytes of slack.
    const int y_stride = w + 5, uv_stride = cw * ps + 3;
    // Bytes from a plane's first sample to its last, without the slack after the last row. For 13
    // x 7 with pixel stride 2, the strides are 18 and 17: luma covers 6 * 18 + 13 = 121 bytes,
    // chroma 3 * 17 + 6 * 2 + 1 = 64.
    const ptrdiff_t extent[kPlanes] = {
        static_cast<ptrdiff_t>(h - 1) * y_stride + w,
        static_cast<ptrdiff_t>(ch - 1) * uv_stride + (cw - 1) * ps + 1,
        static_cast<ptrdiff_t>(ch - 1) * uv_stride + (cw - 1) * ps + 1,
        static_cast<ptrdiff_t>(h - 1) * y_stride + w,
        static_cast<ptrdiff_t>(ch - 1) * uv_stride + (cw - 1) * ps + 1,
        static_cast<ptrdiff_t>(ch - 1) * uv_stride + (cw - 1) * ps + 1};
    // Each plane in a slot of its own, slots far wider than any plane, with room on both sides.
    const ptrdiff_t slot = 4 * extent[kInY];
    std::vector<uint8_t> arena(static_cast<size_t>(slot) * (kPlanes + 1));
    const std::vector<uint8_t> noise = sty::test::random_bytes(arena.size(), 11);
    ContextPtr ctx = create(w, h);
    for (int moved = kOutY; moved <= kOutV; ++moved) {
      for (int fixed = kInY; fixed < kPlanes; ++fixed) {
        if (fixed == moved) continue;
        for (const bool after : {false, true}) {
          for (const int shared : {0, 1}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", pixel stride " +
                         std::to_string(ps) + ": " + names[moved] +
                         (after ? " after " : " before ") + names[fixed] +
                         (shared ? ", one byte shared" : ", touching"));
            ptrdiff_t offset[kPlanes];
            // Each plane starts in the middle of its slot, at 242, 726 and so on for a slot of
            // 484, which leaves room to place another plane before the first one.
            for (int p = 0; p < kPlanes; ++p) offset[p] = slot * (p + 1) - slot / 2;
            // After: shared 0 starts just past the fixed plane's last byte, shared 1 on it.
            // Before: the moved plane's last byte lies just ahead of the fixed plane's first, or
            // on it.
            offset[moved] = after ? offset[fixed] + extent[fixed] - shared
                                  : offset[fixed] - extent[moved] + shared;
            // Accepted calls write their output into the arena, so it is refilled for each
            // placement; otherwise the check for stray writes would compare against old output.
            arena = noise;
            uint8_t* base = arena.data();
            const StyImage in = {w,
                                 h,
                                 base + offset[kInY],
                                 base + offset[kInU],
                                 base + offset[kInV],
                                 y_stride,
                                 uv_stride,
                                 ps,
                                 0,
                                 0,
                                 0};
            const StyImage out = {w,
                                  h,
                                  base + offset[kOutY],
                                  base + offset[kOutU],
                                  base + offset[kOutV],
                                  y_stride,
                                  uv_stride,
                                  ps,
                                  0,
                                  0,
                                  0};
            const int status = sty_process(ctx.get(), &in, &out, 0);
            EXPECT_EQ(status, shared ? STY_ERR_OVERLAP : STY_OK);
            if (status != STY_OK) {
              EXPECT_EQ(arena, noise) << "a rejected call wrote";
            }
          }
        }
      }
    }
  }
}

TEST(Context, CreationRejectsSizesThatDoNotFitAndBadOptions) {
  // 12 x 4 and 8 x 6 each miss the grid in one direction. 5792 x 5824 is on the grid but has too
  // many pixels, and so is 2147483640 x 4. INT32_MAX is the value for which adding 7 to round up
  // would overflow an int. The last size, padded to a width of 8, passes the limit because 8 *
  // (STY_MAX_PIXELS / 8 + 1) is always larger than STY_MAX_PIXELS.
  const struct {
    int w, h;
    bool off_grid_fits;  // a context takes it; the frame API, which needs multiples of 8 x 4, not
  } sizes[] = {{0, 4, false},
               {-8, 4, false},
               {12, 4, true},
               {8, 6, true},
               {8, 0, false},
               {5784 + 8, 5824, false},
               {INT32_MAX - 7, 4, false},
               {INT32_MAX, 1, false},
               // Within the pixel limit, but not once padded to 8 x 4210756.
               {1, STY_MAX_PIXELS / 8 + 1, false}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    int status = 0;
    ContextPtr c(sty_create(s.w, s.h, nullptr, &status));
    EXPECT_EQ(c != nullptr, s.off_grid_fits);
    EXPECT_EQ(status, s.off_grid_fits ? STY_OK : STY_ERR_BAD_SIZE);
    // The frame API must refuse the whole table, including the two sizes that a context accepts.
    EXPECT_EQ(Init_Stylization(s.w, s.h), nullptr);
  }
  EXPECT_EQ(sty_create(0, 4, nullptr, nullptr), nullptr);  // no status wanted

  StyOptions options = STY_OPTIONS_INIT;
  int status = 1;
  ContextPtr c(sty_create(8, 4, &options, &status));
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(status, STY_OK);

  // A caller built against a later, larger record: unknown fields must be zero.
  struct Later {
    StyOptions known;
    int32_t unknown;
  } later{STY_OPTIONS_INIT, 0};
  // size tells the library how long the caller's record is, so it can look at the bytes beyond the
  // fields it knows. The same record is accepted with unknown at 0 and refused with it at 1.
  later.known.size = sizeof(Later);
  c.reset(sty_create(8, 4, &later.known, &status));
  EXPECT_NE(c, nullptr);
  later.unknown = 1;
  EXPECT_EQ(sty_create(8, 4, &later.known, &status), nullptr);
  EXPECT_EQ(status, STY_ERR_BAD_OPTIONS);

  StyOptions small = STY_OPTIONS_INIT;
  // The opposite case: a record that claims to be 4 bytes long is too short to be accepted.
  small.size = 4;
  EXPECT_EQ(sty_create(8, 4, &small, &status), nullptr);
  EXPECT_EQ(status, STY_ERR_BAD_OPTIONS);
  StyOptions threads = STY_OPTIONS_INIT;
  // The nearest values outside the accepted range of 0 to STY_MAX_THREADS, whose two ends are
  // tried in the next loop.
  for (const int32_t count : {-1, STY_MAX_THREADS + 1}) {
    threads.threads = count;
    EXPECT_EQ(sty_create(8, 4, &threads, &status), nullptr) << count;
    EXPECT_EQ(status, STY_ERR_BAD_OPTIONS);
  }
  for (const int32_t count : {0, 2, STY_MAX_THREADS}) {  // 0 reads as the default, 1
    threads.threads = count;
    c.reset(sty_create(8, 4, &threads, &status));
    EXPECT_NE(c, nullptr) << count;
    EXPECT_EQ(status, STY_OK);
  }
  // The modes are switches: on and off only.
  for (int32_t StyOptions::*mode : {&StyOptions::steady, &StyOptions::refine}) {
    // Fresh options for each mode, so the other switch keeps its initial value and the result
    // depends on the one being varied.
    StyOptions modes = STY_OPTIONS_INIT;
    for (const int32_t value : {-1, 0, 1, 2}) {
      modes.*mode = value;
      c.reset(sty_create(8, 4, &modes, &status));
      const bool taken = value == 0 || value == 1;
      EXPECT_EQ(c != nullptr, taken) << value;
      EXPECT_EQ(status, taken ? STY_OK : STY_ERR_BAD_OPTIONS) << value;
    }
  }
}

TEST(Context, ResetGivesTheFirstFrameOfANewContext) {
  const int w = clip().width, h = clip().height;
  ContextPtr used = create(w, h);
  StyImage in, out;
  // The reset context writes here, out of place, while the fresh one below works in place. The
  // comparison therefore also needs both ways to give the same bytes.
  std::vector<uint8_t> frame, result(w * h * 3 / 2);
  for (int k = 0; k < 3; ++k) {
    frame = clip().frames[k];
    ASSERT_EQ(sty_image_packed(&in, frame.data(), frame.size(), w, h, STY_LAYOUT_I420), STY_OK);
    // The style stays 2 throughout the test, so that any difference between the runs comes from
    // what a context remembers.
    ASSERT_EQ(sty_process(used.get(), &in, &in, 2), STY_OK);
  }
  sty_reset(used.get());
  // Resetting a null context must do nothing.
  sty_reset(nullptr);
  frame = clip().frames[3];
  // Described anew after each assignment to frame, since assigning to a vector may move its
  // storage and leave the old pointers dangling.
  ASSERT_EQ(sty_image_packed(&in, frame.data(), frame.size(), w, h, STY_LAYOUT_I420), STY_OK);
  ASSERT_EQ(sty_image_packed(&out, result.data(), result.size(), w, h, STY_LAYOUT_I420), STY_OK);
  ASSERT_EQ(sty_process(used.get(), &in, &out, 2), STY_OK);

  ContextPtr fresh = create(w, h);
  std::vector<uint8_t> expected = clip().frames[3];
  ASSERT_EQ(sty_image_packed(&in, expected.data(), expected.size(), w, h, STY_LAYOUT_I420), STY_OK);
  ASSERT_EQ(sty_process(fresh.get(), &in, &in, 2), STY_OK);
  EXPECT_EQ(result, expected);
  // Without the reset the carried labels would have changed the picture: the test can tell.
  ContextPtr carried = create(w, h);
  // After the loop, frame holds the output for frame 3 from a context that has also seen frames 0
  // to 2.
  for (int k = 0; k < 4; ++k) {
    frame = clip().frames[k];
    ASSERT_EQ(sty_image_packed(&in, frame.data(), frame.size(), w, h, STY_LAYOUT_I420), STY_OK);
    ASSERT_EQ(sty_process(carried.get(), &in, &in, 2), STY_OK);
  }
  EXPECT_NE(frame, result);
}

struct Stream {
  int w, h;
  std::vector<std::vector<uint8_t>> frames;  // NV21
};

// Takes kFrames clip frames from first on, so the clip must hold at least first + kFrames of them:
// the largest start used, 9, reaches frame 13.
Stream make_stream(int w, int h, int first) {
  Stream s{w, h, {}};
  for (int k = first; k < first + kFrames; ++k) {
    const auto& f = clip().frames[k];
    s.frames.push_back(sty::test::i420_to_nv21(
        sty::test::resize_i420_nearest(f, clip().width, clip().height, w, h), w, h));
  }
  return s;
}

// Processes one frame in place. It returns void so that ASSERT can be used, but a failed ASSERT
// leaves just this function and the caller's loop goes on.
void process_frame(StyContext* ctx, const Stream& s, std::vector<uint8_t>& frame, int k) {
  StyImage d;
  ASSERT_EQ(sty_image_packed(&d, frame.data(), frame.size(), s.w, s.h, STY_LAYOUT_NV21), STY_OK);
  ASSERT_EQ(sty_process(ctx, &d, &d, style_of(k)), STY_OK);
}

// The reference for the tests below: the stream through a new context with nothing else in
// between. s.frames is copied, and the copies are overwritten by their results.
std::vector<std::vector<uint8_t>> alone(const Stream& s) {
  ContextPtr ctx = create(s.w, s.h);
  std::vector<std::vector<uint8_t>> out = s.frames;
  for (int k = 0; k < kFrames; ++k) process_frame(ctx.get(), s, out[k], k);
  return out;
}

TEST(Context, ContextsOfDifferentSizesFedAlternatelyKeepTheirOwnMemory) {
  const Stream a = make_stream(320, 240, 0);
  const Stream b = make_stream(176, 144, 7);
  const auto a_alone = alone(a), b_alone = alone(b);
  ContextPtr ca = create(a.w, a.h), cb = create(b.w, b.h);
  std::vector<std::vector<uint8_t>> a_out = a.frames, b_out = b.frames;
  // The two contexts take turns frame by frame. State shared between them would mix labels of two
  // picture sizes and show as a difference from the runs alone.
  for (int k = 0; k < kFrames; ++k) {
    process_frame(ca.get(), a, a_out[k], k);
    process_frame(cb.get(), b, b_out[k], k);
  }
  EXPECT_EQ(a_out, a_alone);
  EXPECT_EQ(b_out, b_alone);
  // The frame API's own context is one more, beside them.
  EXPECT_EQ(frame_api_outputs(clip_frames(2), clip().width, clip().height).size(), 2u);
}

TEST(Context, ContextsOnSeveralThreadsGiveTheBytesOfOneByOne) {
  const Stream streams[] = {make_stream(320, 240, 0), make_stream(176, 144, 3),
                            make_stream(640, 480, 6), make_stream(320, 240, 9)};
  std::vector<std::vector<std::vector<uint8_t>>> expected;
  for (const Stream& s : streams) expected.push_back(alone(s));
  // Sized before the threads start, so that each one writes to its own element and the outer
  // vector never moves under them.
  std::vector<std::vector<std::vector<uint8_t>>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run. The rest is captured
    // by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      const Stream& s = streams[t];
      ContextPtr ctx(sty_create(s.w, s.h, nullptr, nullptr));
      got[t] = s.frames;
      for (int k = 0; k < kFrames; ++k) {
        StyImage d;
        // Statuses are not looked at inside the thread: a frame that failed would differ from the
        // reference in the comparison made after the join.
        sty_image_packed(&d, got[t][k].data(), got[t][k].size(), s.w, s.h, STY_LAYOUT_NV21);
        sty_process(ctx.get(), &d, &d, style_of(k));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(got[t], expected[t]) << "stream " << t;
}

// Frames of 4 x 4 blocks of random flat colours, with edges between them: about one region per
// block of the half-size frame, a new set every frame, so that the second frame numbers its regions
// above all of the first's and passes the room a context starts with.
std::vector<uint8_t> block_frame(int w, int h, uint32_t seed) {
  // Three bytes for each block, its Y, U and V. w and h must be multiples of 8 for the block
  // numbering below to cover the frame evenly.
  const std::vector<uint8_t> colours =
      sty::test::random_bytes(static_cast<size_t>(w * h) / 16 * 3, seed);
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 3 / 2);
  uint8_t* u = frame.data() + w * h;
  uint8_t* v = u + w * h / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Blocks are 8 x 8 here, which makes them 4 x 4 at half size. In a frame 512 wide, the pixel
      // x = 17, y = 9 lies in block 1 * 64 + 2 = 66 and takes its colour from bytes 198 to 200.
      const size_t block = static_cast<size_t>((y / 8) * (w / 8) + x / 8);
      frame[static_cast<size_t>(y) * w + x] = colours[3 * block];
      // One chroma sample serves 2 x 2 pixels, so it is written once, at the even corner.
      if (y % 2 == 0 && x % 2 == 0) {
        u[(y / 2) * (w / 2) + x / 2] = colours[3 * block + 1];
        v[(y / 2) * (w / 2) + x / 2] = colours[3 * block + 2];
      }
    }
  }
  return frame;
}

// A context sizes its region records by what frames use and grows them within a frame that needs
// more; the frame API's model has room for every label from the start. Both give the same bytes.
TEST(Context, RegionRecordsGrowWithTheFramesAndChangeNoByte) {
  // 512 / 8 = 64 blocks each way, so 4096 to a frame. The three seeds give each frame its own
  // colours.
  const int w = 512, h = 512;
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t k = 0; k < 3; ++k) frames.push_back(block_frame(w, h, 40 + k));
  const std::vector<std::vector<uint8_t>> want = frame_api_outputs(frames, w, h);
  ContextPtr c(sty_create(w, h, nullptr, nullptr));
  ASSERT_NE(c, nullptr);
  const int64_t first_room = c->label_room.capacity;
  // Regions are labelled on the half-size picture, hence the halved sides. If the first room
  // already equalled the full capacity, nothing could grow and the test would prove nothing.
  EXPECT_LT(first_room, sty::label_capacity(w / 2, h / 2));
  for (size_t k = 0; k < frames.size(); ++k) {
    std::vector<uint8_t> f = frames[k];
    StyImage image;
    sty_image_packed(&image, f.data(), f.size(), w, h, STY_LAYOUT_I420);
    ASSERT_EQ(sty_process(c.get(), &image, &image, style_of(static_cast<int>(k))), STY_OK);
    EXPECT_EQ(f, want[k]) << "frame " << k;
  }
  // Equal bytes alone would also come from a context that never had to grow; this makes sure that
  // growth took place.
  EXPECT_GT(c->label_room.capacity, first_room);
}

TEST(Context, StatusTextsNameEveryCode) {
  // Relies on the codes being consecutive, with STY_ERR_BAD_FORMAT the lowest and STY_OK the
  // highest. A new code below that one needs a new lower bound here, or its text goes unchecked.
  for (int status = STY_ERR_BAD_FORMAT; status <= STY_OK; ++status) {
    EXPECT_STRNE(sty_status_text(status), "unknown status") << status;
  }
  EXPECT_STREQ(sty_status_text(STY_ERR_BUFFER_TOO_SMALL), "buffer too small for its strides");
  EXPECT_STREQ(sty_status_text(42), "unknown status");
}

}  // namespace
