// The steady mode on real clips: where it must equal the default output (the first frame, after a
// reset, a new style or a scene cut), that moving content keeps up, that still areas flicker far
// less, and that its bytes are the same with every kernel set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/kernel_table.h"
#include "pictures.h"
#include "stylizeTamro/context.h"
#include "support/test_support.h"

namespace {

using sty::test::Video;
using Frames = std::vector<std::vector<uint8_t>>;

const Video& walkers() {
  static const Video video = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  return video;
}

// Fifteen frames of a night scene, a cut, fifteen frames of another one.
const Video& city_cut() {
  static const Video video = sty::test::read_y4m(sty::test::data_path("city_cut_320x180.y4m"));
  return video;
}
constexpr int kFirstAfterCut = 15;

using sty::test::ContextPtr;
using sty::test::process_i420;

ContextPtr create(int w, int h, bool steady, int threads = 1) {
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = steady ? 1 : 0;
  options.threads = threads;
  int status = 1;
  ContextPtr c(sty_create(w, h, &options, &status));
  EXPECT_EQ(status, STY_OK);
  return c;
}

// Frames first ... first + count - 1 of a clip through one context; styles[k] for frame k, or the
// last style given.
Frames run(const Video& v, bool steady, const std::vector<int>& styles, int first = 0,
           int count = -1, int threads = 1) {
  if (count < 0) count = static_cast<int>(v.frames.size()) - first;
  ContextPtr c = create(v.width, v.height, steady, threads);
  Frames out;
  for (int k = 0; k < count; ++k) {
    const int style = styles[k < static_cast<int>(styles.size()) ? k : styles.size() - 1];
    out.push_back(process_i420(c.get(), v.frames[first + k], v.width, v.height, style));
  }
  return out;
}

// Sum of absolute luma differences over block (bx, by) of side x side pixels.
int64_t luma_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int bx,
                        int by, int side) {
  int64_t sum = 0;
  for (int y = by * side; y < (by + 1) * side; ++y)
    for (int x = bx * side; x < (bx + 1) * side; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    }
  return sum;
}

TEST(Steady, FirstFrameAndEveryFrameAfterAResetAreTheDefaultOutput) {
  const Video& v = walkers();
  ASSERT_GE(v.frames.size(), 8u);
  ContextPtr standard = create(v.width, v.height, false);
  ContextPtr steady = create(v.width, v.height, true);
  for (int k = 0; k < 8; ++k) {
    if (k == 4) {
      sty_reset(standard.get());
      sty_reset(steady.get());
    }
    const auto a = process_i420(standard.get(), v.frames[k], v.width, v.height, 3);
    const auto b = process_i420(steady.get(), v.frames[k], v.width, v.height, 3);
    if (k == 0 || k == 4) {
      EXPECT_EQ(a, b) << "frame " << k;
    } else {
      EXPECT_NE(a, b) << "frame " << k << ": the steady mode held nothing";
    }
  }
}

TEST(Steady, ANewStyleIsFollowedAtOnce) {
  const Video& v = walkers();
  const std::vector<int> styles = {3, 3, 3, 7, 7};
  const Frames standard = run(v, false, styles, 0, 5);
  const Frames steady = run(v, true, styles, 0, 5);
  EXPECT_EQ(steady[3], standard[3]);
  EXPECT_NE(steady[4], standard[4]);
}

TEST(Steady, TheFirstFrameAfterACutIsTheDefaultOutput) {
  const Video& v = city_cut();
  ASSERT_EQ(v.frames.size(), 30u);
  for (int style : {0, 4, 8}) {
    const Frames standard = run(v, false, {style});
    const Frames steady = run(v, true, {style});
    EXPECT_NE(steady[kFirstAfterCut - 1], standard[kFirstAfterCut - 1]) << "style " << style;
    EXPECT_EQ(steady[kFirstAfterCut], standard[kFirstAfterCut]) << "style " << style;
  }
}

// Where people walk, the input of a block changes a lot; there the steady output must show what
// the default output shows, not a held picture of what was there before.
TEST(Steady, MovingContentKeepsUp) {
  const Video& v = walkers();
  const int w = v.width, h = v.height, side = 8;
  const Frames standard = run(v, false, {5});
  const Frames steady = run(v, true, {5});
  int64_t moving_blocks = 0, difference = 0;
  for (size_t k = 1; k < v.frames.size(); ++k)
    for (int by = 0; by < h / side; ++by)
      for (int bx = 0; bx < w / side; ++bx) {
        if (luma_difference(v.frames[k], v.frames[k - 1], w, bx, by, side) < 16 * side * side)
          continue;
        ++moving_blocks;
        difference += luma_difference(steady[k], standard[k], w, bx, by, side);
      }
  ASSERT_GT(moving_blocks, 100);
  EXPECT_LT(static_cast<double>(difference) / static_cast<double>(moving_blocks * side * side),
            3.0);
}

// Sum of absolute differences over the 4 x 4 U and V samples under 8 x 8 luma block (bx, by).
int64_t chroma_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w,
                          int h, int bx, int by) {
  int64_t sum = 0;
  const size_t luma = static_cast<size_t>(w) * h;
  for (size_t plane : {luma, luma + luma / 4})
    for (int y = by * 4; y < by * 4 + 4; ++y)
      for (int x = bx * 4; x < bx * 4 + 4; ++x) {
        const size_t i = plane + static_cast<size_t>(y) * (w / 2) + x;
        sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
      }
  return sum;
}

// Counts 8 x 8 blocks whose input luma and chroma moved by less than 1 level on average, and of
// those the ones whose output luma or chroma moved by more than 4.
struct StillCount {
  int64_t still = 0;
  int64_t flicker = 0;
};

// still_from: the frames whose change tells still blocks (the input, or the same scene without
// the noise added to it).
StillCount count_still_flicker(const Video& still_from, const Frames& out) {
  const Video& v = still_from;
  const int side = 8, w = v.width, h = v.height;
  StillCount c;
  for (size_t k = 1; k < v.frames.size(); ++k)
    for (int by = 0; by < h / side; ++by)
      for (int bx = 0; bx < w / side; ++bx) {
        if (luma_difference(v.frames[k], v.frames[k - 1], w, bx, by, side) >= side * side ||
            chroma_difference(v.frames[k], v.frames[k - 1], w, h, bx, by) >= 32)
          continue;
        ++c.still;
        c.flicker += luma_difference(out[k], out[k - 1], w, bx, by, side) > 4 * side * side ||
                     chroma_difference(out[k], out[k - 1], w, h, bx, by) > 4 * 32;
      }
  return c;
}

TEST(Steady, StillAreasFlickerFarLess) {
  const Video& v = walkers();
  for (int style : {2, 3, 4}) {
    const StillCount standard = count_still_flicker(v, run(v, false, {style}));
    const StillCount steady = count_still_flicker(v, run(v, true, {style}));
    ASSERT_GT(standard.still, 1000);
    EXPECT_GT(standard.flicker, 40) << "style " << style;
    EXPECT_LE(steady.flicker * 4, standard.flicker) << "style " << style;
  }
}

// The walkers clip as a dim camera of low contrast sees it: luma squeezed to an eighth of its
// range above black, chroma to a half around grey, then, unless noise is 0, sensor noise of up to
// 2 levels on each luma sample, the same on every run (noise seeds it).
Video dimmed(const Video& v, uint32_t noise) {
  Video d = v;
  const size_t luma = static_cast<size_t>(v.width) * v.height;
  uint32_t state = noise;
  for (std::vector<uint8_t>& frame : d.frames) {
    for (size_t i = 0; i < frame.size(); ++i) {
      if (i >= luma) {
        frame[i] = static_cast<uint8_t>(128 + (frame[i] - 128) / 2);
        continue;
      }
      int value = 16 + (frame[i] - 16) / 8;
      if (noise != 0) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;  // xorshift32
        value += static_cast<int>(state % 5) - 2;
      }
      frame[i] = static_cast<uint8_t>(value < 0 ? 0 : value);
    }
  }
  return d;
}

const Video& dim_walkers() {
  static const Video video = dimmed(walkers(), 2463534242u);
  return video;
}

// Where the strongest edge is weak, noise of a level or two swings the outlines by a large part of
// their scale: the default output flickers in nearly every still block, the steady mode must hold
// all but a few of them.
TEST(Steady, StillAreasOfADimNoisyClipFlickerFarLess) {
  const Video& v = walkers();
  const Video clean = dimmed(v, 0);
  const Video& noisy = dim_walkers();
  for (int style : {0, 6}) {
    const StillCount standard = count_still_flicker(clean, run(noisy, false, {style}));
    const StillCount steady = count_still_flicker(clean, run(noisy, true, {style}));
    ASSERT_GT(standard.still, 1000);
    EXPECT_GT(standard.flicker * 2, standard.still) << "style " << style;
    EXPECT_LE(steady.flicker * 100, steady.still) << "style " << style;
  }
}

TEST(Steady, ThreadsChangeNoByte) {
  for (const Video* v : {&city_cut(), &dim_walkers()}) {
    const std::vector<int> styles = {4};
    const Frames one = run(*v, true, styles);
    for (int threads : {2, 3, 4}) {
      EXPECT_EQ(run(*v, true, styles, 0, -1, threads), one) << threads << " threads";
    }
  }
}

// Integer arithmetic only: the scalar kernels give the same bytes as this machine's SIMD ones, and
// every target the same bytes as these digests: a night clip with a cut and a change of style,
// and a dim noisy clip, whose outline noise is well above the least.
TEST(Steady, SameBytesWithEveryKernelSet) {
  const struct {
    const Video* video;
    std::vector<int> styles;
    const char* digest;
  } cases[] = {
      {&city_cut(),
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 6},
       "0194dc6f56767bcf"},
      {&dim_walkers(), {0}, "e1bcec36314ea5cd"},
  };
  for (const auto& c : cases) {
    const Frames simd = run(*c.video, true, c.styles);
    sty::set_cpu_mask_for_testing(0);
    const Frames scalar = run(*c.video, true, c.styles);
    sty::set_cpu_mask_for_testing(~0u);
    ASSERT_EQ(simd.size(), scalar.size());
    std::vector<uint8_t> all;
    for (size_t k = 0; k < simd.size(); ++k) {
      EXPECT_EQ(simd[k], scalar[k]) << "frame " << k;
      all.insert(all.end(), simd[k].begin(), simd[k].end());
    }
    EXPECT_EQ(sty::test::digest(all), c.digest);
  }
}

}  // namespace
