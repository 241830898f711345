// The frame loader's edge-mask row and the trapped-ball fill's kernels against their references.
#include <random>
#include <vector>

#include "kernels/kernel_test.h"
#include "segment/ball_fill.h"
#include "segment/frame_load.h"
#include "segment/label_runs.h"

namespace {

using sty::check::Fill;
using sty::check::Out;
using sty::check::values;
using sty::segment::BallFillKernels;
using sty::segment::FrameLoadKernels;
using sty::segment::LabelRunKernels;

// A new kernel in a table needs its test here.
static_assert(sizeof(FrameLoadKernels) == 1 * sizeof(void*));
static_assert(sizeof(BallFillKernels) == 6 * sizeof(void*));
static_assert(sizeof(LabelRunKernels) == 1 * sizeof(void*));

// The shared fills and sparse ones, which the ball fill meets on real masks.
constexpr Fill kFills[] = {Fill::kRandom, Fill::kZero, Fill::kMax, Fill::kChecker, Fill::kSparse};

std::vector<int32_t> widths() { return sty::check::widths({88, 176, 320, 1280}); }

using FrameLoadKernelsTest =
    sty::check::KernelTest<FrameLoadKernels, sty::segment::init_frame_load_kernels>;
using BallFillKernelsTest =
    sty::check::KernelTest<BallFillKernels, sty::segment::init_ball_fill_kernels>;

// Inputs at offset 1 from their allocation as well.
TEST_P(FrameLoadKernelsTest, EdgeMaskRow) {
  STY_KERNEL_PAIR(k, &FrameLoadKernels::edge_mask_row);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      if (w < 3) continue;
      for (const int32_t threshold : {0, 10, 128, 254}) {
        const auto seed = static_cast<uint32_t>(w * 7 + threshold);
        const auto rows = values<uint8_t>(3 * static_cast<size_t>(w) + 1, fill, seed);
        const uint8_t* above = rows.data() + 1;
        Out<uint8_t> mask(static_cast<size_t>(w));
        k.call(above, above + w, above + 2 * w, mask, w, threshold);
        ASSERT_EQ(mask.difference(), "")
            << sty::check::fill_name(fill) << " width " << w << " threshold " << threshold;
      }
    }
  }
}

TEST_P(BallFillKernelsTest, BlockMaskRow) {
  STY_KERNEL_PAIR(k, &BallFillKernels::block_mask_row);
  for (const Fill fill : kFills) {
    for (const int32_t count : widths()) {
      const auto seed = static_cast<uint32_t>(count * 5 + static_cast<int>(fill));
      // Edges of every byte value, 255 among them; labels of every sign, one word before the row.
      const auto edges = values<uint8_t>(count + 1, fill, seed);
      const auto labels = values<int32_t>(static_cast<size_t>(count) + 1, fill, seed + 1, -1);
      const auto above = values<int32_t>(static_cast<size_t>(count), Fill::kSparse, seed + 2);
      Out<uint8_t> out(static_cast<size_t>(count));
      k.call(edges.data() + 1, labels.data() + 1, above.data(), out, count);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " count " << count;
    }
  }
}

TEST_P(BallFillKernelsTest, IntegralRow) {
  STY_KERNEL_PAIR(k, &BallFillKernels::integral_row);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w * 3 + static_cast<int>(fill));
      // Whole bytes, and rows above near 2^32 so that the sums wrap.
      const auto mask = values<uint8_t>(w + 1, fill, seed);
      const auto above = values<uint32_t>(static_cast<size_t>(w), Fill::kRandom, seed + 1);
      Out<uint32_t> out(static_cast<size_t>(w));
      k.call(mask.data() + 1, above.data(), out, w);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " width " << w;
    }
  }
}

TEST_P(BallFillKernelsTest, ClearWindowsRow) {
  STY_KERNEL_PAIR(k, &BallFillKernels::clear_windows_row);
  for (const Fill fill : kFills) {
    for (const int32_t count : widths()) {
      for (const int32_t side : {0, 2, 8}) {
        const size_t n = static_cast<size_t>(count + side);
        // Sums that wrap, and rows that mostly agree so that many windows are clear.
        const auto top = values<uint32_t>(n, fill, static_cast<uint32_t>(count));
        auto bottom = top;
        std::mt19937 rng(static_cast<uint32_t>(count + side));
        for (size_t i = 0; i < n; ++i) bottom[i] += rng() % 3 == 0 ? rng() : 7;
        Out<uint8_t> out(static_cast<size_t>(count));
        k.call(top.data(), bottom.data(), out, count, side);
        ASSERT_EQ(out.difference(), "")
            << sty::check::fill_name(fill) << " count " << count << " side " << side;
      }
    }
  }
}

TEST_P(BallFillKernelsTest, OrAheadRow) {
  STY_KERNEL_PAIR(k, &BallFillKernels::or_ahead_row);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto row = values<uint8_t>(w, fill, static_cast<uint32_t>(w), 1);
      for (const int32_t distance : {1, 2, 4, 5, 15, 16, 17, 40}) {
        Out<uint8_t> out(row);
        k.call(out, w, distance);
        ASSERT_EQ(out.difference(), "")
            << sty::check::fill_name(fill) << " width " << w << " distance " << distance;
      }
    }
  }
}

TEST_P(BallFillKernelsTest, OrRow) {
  STY_KERNEL_PAIR(k, &BallFillKernels::or_row);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w);
      const auto other = values<uint8_t>(w, Fill::kRandom, seed + 1);
      Out<uint8_t> out(values<uint8_t>(w, fill, seed, 1));
      k.call(out, other.data(), w);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " width " << w;
    }
  }
}

// Seeds at every position of rows of every width, behind covered-but-labelled and uncovered pixels.
TEST_P(BallFillKernelsTest, FindSeed) {
  STY_KERNEL_PAIR(k, &BallFillKernels::find_seed);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w * 11 + static_cast<int>(fill));
      std::vector<uint8_t> ball = values<uint8_t>(w, fill, seed);
      std::vector<int32_t> labels(static_cast<size_t>(w), 9);  // all labelled: no seed
      ASSERT_EQ(k.opt(ball.data(), labels.data(), w), w) << "width " << w;
      for (int32_t at = 0; at < w; ++at) {
        labels.assign(static_cast<size_t>(w), 9);
        labels[at] = 0;
        std::mt19937 rng(seed + static_cast<uint32_t>(at));
        for (int32_t i = at + 1; i < w; ++i) labels[i] = rng() % 2 ? 0 : -1;
        for (const bool covered : {false, true}) {
          if (covered) ball[at] = 1;
          const auto [expected, actual] = k.call(ball.data(), labels.data(), w);
          ASSERT_EQ(actual, expected)
              << sty::check::fill_name(fill) << " width " << w << " at " << at;
        }
      }
    }
  }
}

using LabelRunKernelsTest =
    sty::check::KernelTest<LabelRunKernels, sty::segment::init_label_run_kernels>;

// Labels in runs of random lengths up to longest, each run taking one of labels values (so that
// neighbouring runs may share a label and merge, and labels of every sign occur).
std::vector<int32_t> runs_of_labels(size_t n, int32_t longest, uint32_t labels, uint32_t seed) {
  std::vector<int32_t> out;
  std::mt19937 rng(seed);
  while (out.size() < n) {
    const auto label = static_cast<int32_t>(rng() % labels) - 1;
    out.insert(out.end(), 1 + rng() % static_cast<uint32_t>(longest), label);
  }
  out.resize(n);
  return out;
}

// Runs from single pixels to whole rows, ending at every lane of a step, over bytes of every value
// and of the maximum (the largest sums); inputs at offset 1 from their allocation too.
TEST_P(LabelRunKernelsTest, RecordRunsRow) {
  STY_KERNEL_PAIR(k, &LabelRunKernels::record_runs_row);
  for (const int32_t longest : {1, 3, 17, 40, 2000}) {
    for (const int32_t count : sty::check::widths({176, 320, 1283})) {
      for (const Fill fill : {Fill::kRandom, Fill::kMax}) {
        const auto seed = static_cast<uint32_t>(count * 13 + longest);
        const auto labels = runs_of_labels(static_cast<size_t>(count) + 1, longest, 4, seed);
        const auto bytes = values<uint8_t>(3 * static_cast<size_t>(count) + 1, fill, seed + 1);
        Out<uint32_t> heads(2 * static_cast<size_t>(count));
        Out<int32_t> sums(3 * static_cast<size_t>(count));
        const auto [expected, actual] =
            k.call(labels.data() + 1, bytes.data() + 1, count, heads, sums);
        ASSERT_EQ(actual, expected) << "count " << count << " runs up to " << longest;
        // Entries past the runs are left as they were, so the whole outputs compare.
        ASSERT_EQ(heads.difference(), "") << "count " << count << " runs up to " << longest;
        ASSERT_EQ(sums.difference(), "") << "count " << count << " runs up to " << longest;
      }
    }
  }
}

// One run as long as a large frame's row of rows, of the maximum bytes: sums far above any lane's
// byte range.
TEST_P(LabelRunKernelsTest, RecordRunsRowOfOneLongRun) {
  STY_KERNEL_PAIR(k, &LabelRunKernels::record_runs_row);
  constexpr int32_t kCount = 1 << 17;
  const std::vector<int32_t> labels(kCount, 7);
  const std::vector<uint8_t> bytes(3 * kCount, 255);
  Out<uint32_t> heads(2);
  Out<int32_t> sums(3);
  const auto [expected, actual] = k.call(labels.data(), bytes.data(), kCount, heads, sums);
  ASSERT_EQ(expected, 1);
  ASSERT_EQ(actual, 1);
  EXPECT_EQ(sums.ref()[0], 255 * kCount);
  EXPECT_EQ(sums.difference(), "");
  EXPECT_EQ(heads.difference(), "");
}

STY_INSTANTIATE_KERNEL_TESTS(FrameLoadKernelsTest);
STY_INSTANTIATE_KERNEL_TESTS(BallFillKernelsTest);
STY_INSTANTIATE_KERNEL_TESTS(LabelRunKernelsTest);

}  // namespace
