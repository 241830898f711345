// The refined look: its option, the same bytes on every target, kernel set and thread count (the
// digests below), alone and with the steady mode, and the specks it leaves out.
#include "refine/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

using sty::test::ContextPtr;
using sty::test::process_i420;

struct Mode {
  bool steady;
  bool refine;
  int threads;
};

ContextPtr create(int w, int h, const Mode& mode) {
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = mode.steady ? 1 : 0;
  options.refine = mode.refine ? 1 : 0;
  options.threads = mode.threads;
  int status = 1;
  ContextPtr c(sty_create(w, h, &options, &status));
  EXPECT_EQ(status, STY_OK);
  return c;
}

Frames run(const Video& v, const Mode& mode, int style, int count) {
  ContextPtr c = create(v.width, v.height, mode);
  Frames out;
  for (int k = 0; k < count && k < static_cast<int>(v.frames.size()); ++k) {
    out.push_back(process_i420(c.get(), v.frames[k], v.width, v.height, style));
  }
  return out;
}

const Video& clip(const std::string& name) {
  static std::vector<std::pair<std::string, Video>> read;
  for (const auto& [n, v] : read) {
    if (n == name) return v;
  }
  read.emplace_back(name, sty::test::read_y4m(sty::test::data_path(name)));
  return read.back().second;
}

Video photo() {
  Video v{600, 400, {sty::test::read_file(sty::test::data_path("coffee_600x400.i420"))}};
  v.frames.push_back(v.frames[0]);
  return v;
}

std::string digest_of(const Frames& frames) {
  std::vector<uint8_t> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  return sty::test::digest(all);
}

// A host built before refine has a 12-byte record: the library reads no further, and its
// sty_options_init fills no further.
TEST(Refine, RecordsOfTheFirstReleaseStillWork) {
  StyOptions options;
  std::memset(&options, 0x55, sizeof(options));
  (sty_options_init)(&options);
  EXPECT_EQ(options.size, 12u);
  EXPECT_EQ(options.threads, 1);
  EXPECT_EQ(options.steady, 0);
  EXPECT_EQ(options.refine, 0x55555555);  // beyond the old record: untouched, and not read
  int status = 1;
  ContextPtr old_host(sty_create(64, 32, &options, &status));
  EXPECT_EQ(status, STY_OK);
  const Video& v = clip("walkers_320x240.y4m");
  ContextPtr old_record(sty_create(v.width, v.height, &options, &status));
  const Frames standard = run(v, {false, false, 1}, 0, 1);
  EXPECT_EQ(process_i420(old_record.get(), v.frames[0], v.width, v.height, 0), standard[0]);

  sty_options_init(&options);  // the macro: this header's record
  EXPECT_EQ(options.size, sizeof(StyOptions));
  EXPECT_EQ(options.refine, 0);
  std::memset(&options, 0x55, sizeof(options));
  sty_options_init_sized(&options, 8);
  EXPECT_EQ(options.size, 0x55555555u) << "a record smaller than the first one is not filled";
}

// Integer arithmetic only, each step decided from the one before: every target, kernel set and
// thread count gives these bytes (the digest of all frames of a run).
TEST(Refine, SameBytesOnEveryTargetKernelSetAndThreadCount) {
  const struct {
    const char* source;  // a clip in tests/data, or "photo"
    int frames;
    int style;
    bool steady;
    const char* digest;
  } runs[] = {
      {"walkers_320x240.y4m", 6, 0, false, "36fbea1576a5f45c"},
      {"city_cut_320x180.y4m", 21, 4, false, "5fdd8d3cd0548827"},
      {"city_cut_320x180.y4m", 21, 2, true, "5b12b3ce3b5fd2e1"},
      {"walkers_320x240.y4m", 8, 3, true, "a6604c07e8aa5180"},
      {"photo", 2, 0, false, "63be620a74fe44c7"},
  };
  for (const auto& r : runs) {
    const Video v = std::string(r.source) == "photo" ? photo() : clip(r.source);
    SCOPED_TRACE(std::string(r.source) + (r.steady ? ", steady" : ""));
    const Frames one = run(v, {r.steady, true, 1}, r.style, r.frames);
    EXPECT_EQ(digest_of(one), r.digest);
    for (int threads : {2, 4}) {
      EXPECT_EQ(run(v, {r.steady, true, threads}, r.style, r.frames), one) << threads << " threads";
    }
    sty::set_cpu_mask_for_testing(0);
    const Frames scalar = run(v, {r.steady, true, 3}, r.style, r.frames);
    sty::set_cpu_mask_for_testing(~0u);
    EXPECT_EQ(scalar, one) << "reference kernels";
    EXPECT_NE(run(v, {r.steady, false, 1}, r.style, 1)[0], one[0]) << "refine changes the look";
  }
}

// With the steady mode, the first frame has the refined look's luma (its chroma is held per 2 x 2
// block of half-size samples), every frame after a reset is the same as from a new context, and
// still areas change far less from frame to frame than without the steady mode, in chroma about
// as little as with the steady mode alone.
TEST(Refine, SteadyHoldsTheRefinedLook) {
  const Video& v = clip("walkers_320x240.y4m");
  const int n = v.width * v.height;
  const int first = 12;  // the frame after the reset
  const auto from = [&](const Mode& mode, int start) {
    ContextPtr c = create(v.width, v.height, mode);
    Frames out;
    for (int k = start; k < 30; ++k)
      out.push_back(process_i420(c.get(), v.frames[k], v.width, v.height, 2));
    return out;
  };
  const Frames refined = from({false, true, 1}, first);
  const Frames fresh = from({true, true, 1}, first);
  const auto luma = [n](const std::vector<uint8_t>& frame) {
    return std::vector<uint8_t>(frame.begin(), frame.begin() + n);
  };
  EXPECT_EQ(luma(fresh[0]), luma(refined[0]));
  ContextPtr c = create(v.width, v.height, {true, true, 2});
  for (int k = 0; k < 30; ++k) {
    if (k == first) sty_reset(c.get());
    const std::vector<uint8_t> out = process_i420(c.get(), v.frames[k], v.width, v.height, 2);
    if (k >= first) {
      EXPECT_EQ(out, fresh[k - first]) << "frame " << k;
    }
  }
  // Luma samples whose input holds still (within 2) but whose output moves by more than 8.
  const auto flicker = [&](const Frames& out) {
    int64_t count = 0;
    for (size_t k = 1; k < out.size(); ++k) {
      const auto& in = v.frames[first + k];
      const auto& in_before = v.frames[first + k - 1];
      for (int i = 0; i < n; ++i) {
        count += std::abs(in[i] - in_before[i]) <= 2 && std::abs(out[k][i] - out[k - 1][i]) > 8;
      }
    }
    return count;
  };
  const int64_t refined_flicker = flicker(refined);
  EXPECT_GT(refined_flicker, 1000);
  EXPECT_LE(flicker(fresh) * 2, refined_flicker);
  // Chroma samples whose input holds still (within 2 in U and V) but whose output moves by more
  // than 4 in either, with the steady mode: its held V/U pairs keep the refined look's still
  // boundaries as steady as its own.
  const auto chroma_flicker = [&](const Frames& out) {
    int64_t count = 0;
    const int q = n / 4;
    for (size_t k = 1; k < out.size(); ++k) {
      const auto& in = v.frames[first + k];
      const auto& in_before = v.frames[first + k - 1];
      for (int i = n; i < n + q; ++i) {
        const bool still =
            std::abs(in[i] - in_before[i]) <= 2 && std::abs(in[i + q] - in_before[i + q]) <= 2;
        count += still && (std::abs(out[k][i] - out[k - 1][i]) > 4 ||
                           std::abs(out[k][i + q] - out[k - 1][i + q]) > 4);
      }
    }
    return count;
  };
  const int64_t refined_chroma_flicker = chroma_flicker(refined);
  const int64_t steady_alone = chroma_flicker(from({true, false, 1}, first));
  EXPECT_LE(chroma_flicker(fresh) * 4, refined_chroma_flicker);
  EXPECT_LE(chroma_flicker(fresh) * 4, steady_alone * 5);
}

// A still photo under a little sensor noise (luma 0 ... 2 levels up, the same on every run): the
// steady mode holds its outlines with the refined look as without it, specks left out.
TEST(Refine, SteadyHoldsTheOutlinesOfAStillPicture) {
  const Video p = photo();
  const int n = p.width * p.height;
  Video v{p.width, p.height, {}};
  uint32_t state = 12345;
  for (int k = 0; k < 8; ++k) {
    std::vector<uint8_t> frame = p.frames[0];
    for (int i = 0; i < n; ++i) {
      state = state * 1664525u + 1013904223u;
      frame[i] = static_cast<uint8_t>(std::min(255, frame[i] + static_cast<int>(state >> 30) % 3));
    }
    v.frames.push_back(frame);
  }
  // Luma samples that move by more than 8 between frames.
  const auto flicker = [&](const Frames& out) {
    int64_t count = 0;
    for (size_t k = 1; k < out.size(); ++k) {
      for (int i = 0; i < n; ++i) count += std::abs(out[k][i] - out[k - 1][i]) > 8;
    }
    return count;
  };
  const int64_t refined = flicker(run(v, {false, true, 1}, 0, 8));
  const int64_t steady = flicker(run(v, {true, false, 1}, 0, 8));
  const int64_t both = flicker(run(v, {true, true, 1}, 0, 8));
  EXPECT_GT(refined, 10000);
  EXPECT_LE(steady * 100, refined);
  EXPECT_LE(both * 100, refined);
}

// A colour edge on the chroma grid (rows 0 ... 39 dark red, 40 ... 79 light blue): the refined look
// paints it where it is, chroma row 19 red and row 20 blue (within the level by which its chroma
// is nudged towards the rows around); the default enlargement puts the half-size picture a row
// lower and blends the chroma row across the edge.
TEST(Refine, PaintsAnEdgeWhereTheInputHasIt) {
  const int w = 64, h = 80, n = w * h;
  std::vector<uint8_t> frame(n * 3 / 2, 128);
  std::fill(frame.begin(), frame.begin() + n / 2, 80);
  std::fill(frame.begin() + n / 2, frame.begin() + n, 170);
  for (int r = 0; r < h / 2; ++r) {
    for (int c = 0; c < w / 2; ++c) {
      const bool red = r < 20;
      frame[n + r * (w / 2) + c] = red ? 90 : 190;          // U
      frame[n + n / 4 + r * (w / 2) + c] = red ? 190 : 90;  // V
    }
  }
  const auto chroma_row = [&](const std::vector<uint8_t>& out, int plane, int r) {
    const auto* first = out.data() + n + plane * (n / 4) + r * (w / 2);
    return std::vector<uint8_t>(first + 2, first + w / 2 - 2);  // the border columns aside
  };
  // The largest difference between two rows.
  const auto apart = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
  };
  for (const bool refine : {false, true}) {
    ContextPtr c = create(w, h, {false, refine, 1});
    const std::vector<uint8_t> out = process_i420(c.get(), frame, w, h, 0);
    for (int plane = 0; plane < 2; ++plane) {
      const auto red = chroma_row(out, plane, 5);
      const auto blue = chroma_row(out, plane, 35);
      ASSERT_GT(apart(red, blue), 50);
      const auto above = chroma_row(out, plane, 19);
      const auto below = chroma_row(out, plane, 20);
      SCOPED_TRACE(std::string(refine ? "refine" : "default") + ", plane " + std::to_string(plane));
      if (refine) {
        EXPECT_LE(apart(above, red), 1);
        EXPECT_LE(apart(below, blue), 1);
      } else {
        EXPECT_EQ(above, red);
        EXPECT_GT(apart(below, blue), 1);
        EXPECT_GT(apart(below, red), 1);
      }
    }
  }
}

// Blobs of outline pixels (strength 200 on a plane of 0) and whether each is a speck; whichever
// bands the plane is searched in.
TEST(Refine, SpecksAreBlobsOfAtMostTwelveConnectedOutlinePixels) {
  const int w = 100, h = 24;  // rows of one word of 64 columns and part of another
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // (x, y)
    bool speck;
  } blobs[] = {
      {"one pixel", {{3, 3}}, true},
      {"twelve in a row",
       {{5, 6},
        {6, 6},
        {7, 6},
        {8, 6},
        {9, 6},
        {10, 6},
        {11, 6},
        {12, 6},
        {13, 6},
        {14, 6},
        {15, 6},
        {16, 6}},
       true},
      {"thirteen down a column across every band",
       {{30, 2},
        {30, 3},
        {30, 4},
        {30, 5},
        {30, 6},
        {30, 7},
        {30, 8},
        {30, 9},
        {30, 10},
        {30, 11},
        {30, 12},
        {30, 13},
        {30, 14}},
       false},
      {"seven and seven touching at a corner",
       {{3, 12},
        {4, 12},
        {5, 12},
        {6, 12},
        {7, 12},
        {8, 12},
        {9, 12},
        {10, 13},
        {11, 13},
        {12, 13},
        {13, 13},
        {14, 13},
        {15, 13},
        {16, 13}},
       false},
      {"a ring of twelve at the border",
       {{0, 20},
        {1, 20},
        {2, 20},
        {3, 21},
        {3, 22},
        {3, 23},
        {2, 23},
        {1, 23},
        {0, 23},
        {0, 22},
        {0, 21},
        {4, 23}},
       true},
      {"twelve zigzagging across the words' seam",
       {{58, 14},
        {59, 15},
        {60, 14},
        {61, 15},
        {62, 14},
        {63, 15},
        {64, 14},
        {65, 15},
        {66, 14},
        {67, 15},
        {68, 14},
        {69, 15}},
       true},
      {"thirteen hooked at the right border",
       {{99, 2},
        {99, 3},
        {99, 4},
        {99, 5},
        {99, 6},
        {99, 7},
        {99, 8},
        {98, 8},
        {97, 8},
        {96, 8},
        {95, 8},
        {94, 8},
        {93, 8}},
       false},
      {"a cup of eleven, its arms joined at the bottom",
       {{40, 16},
        {40, 17},
        {40, 18},
        {44, 16},
        {44, 17},
        {44, 18},
        {40, 19},
        {41, 19},
        {42, 19},
        {43, 19},
        {44, 19}},
       true},
      {"one pixel on a run of seventy across the words' seam", {{55, 20}}, false},
      {"eleven in the bottom right corner",
       {{89, 23},
        {90, 23},
        {91, 23},
        {92, 23},
        {93, 23},
        {94, 23},
        {95, 23},
        {96, 23},
        {97, 23},
        {98, 23},
        {99, 23}},
       true},
  };
  std::vector<uint8_t> plane(static_cast<size_t>(w) * h, 0);
  for (const auto& b : blobs) {
    for (const auto& [x, y] : b.pixels) plane[static_cast<size_t>(y) * w + x] = 200;
  }
  for (int x = 10; x < 80; ++x) plane[static_cast<size_t>(21) * w + x] = 200;  // the run of seventy
  // The curve at the strength: 200 darkens to 64, a pixel without strength keeps 254.
  uint8_t weight[256];
  for (int i = 0; i < 256; ++i) weight[i] = i >= 100 ? 64 : 254;
  sty::refine::RefineState state;
  ASSERT_TRUE(sty::refine::create(&state, w, h));
  for (int parts : {1, 2, 3, 7}) {
    std::vector<uint8_t> strength = plane;
    for (int phase = 0; phase < sty::refine::kSpeckPhases; ++phase) {
      // Bands in reverse order: no band may depend on another having gone first.
      for (int p = parts - 1; p >= 0; --p) {
        sty::refine::drop_specks_part(&state, strength.data(), weight, w, h, phase, p, parts);
      }
    }
    for (const auto& b : blobs) {
      for (const auto& [x, y] : b.pixels) {
        EXPECT_EQ(strength[static_cast<size_t>(y) * w + x], b.speck ? 0 : 200)
            << b.name << " at " << x << ", " << y << ", " << parts << " parts";
      }
    }
    // The marks are clear again for the next frame.
    const int marks = sty::refine::outline_words(w) * h;
    EXPECT_EQ(std::count(state.dropped, state.dropped + marks, 0), marks);
  }
  sty::refine::release(&state);
}

// A strength just below the weakest outline strength is no outline pixel, whatever lies beside
// it: twelve pixels at the strongest and one of 99 after them, within one group of eight, are a
// speck of twelve and a pixel that keeps its strength.
TEST(Refine, AStrengthBelowTheOutlinesNextToTheStrongestIsNoOutlinePixel) {
  const int w = 64, h = 3;
  std::vector<uint8_t> strength(static_cast<size_t>(w) * h, 0);
  uint8_t* row = strength.data() + w;
  std::fill(row, row + 12, 255);
  row[12] = 99;
  uint8_t weight[256];  // 100 and more darken to 64, less keeps 254
  for (int i = 0; i < 256; ++i) weight[i] = i >= 100 ? 64 : 254;
  sty::refine::RefineState state;
  ASSERT_TRUE(sty::refine::create(&state, w, h));
  for (int phase = 0; phase < sty::refine::kSpeckPhases; ++phase) {
    sty::refine::drop_specks_part(&state, strength.data(), weight, w, h, phase, 0, 1);
  }
  EXPECT_EQ(std::count(row, row + 12, 0), 12);
  EXPECT_EQ(row[12], 99);
  sty::refine::release(&state);
}

}  // namespace
