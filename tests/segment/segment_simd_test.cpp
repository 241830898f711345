// Optimised kernels of the frame loader and the trapped-ball fill against their references.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "segment/ball_fill.h"
#include "segment/frame_load.h"
#include "base/cpu.h"
#include "support/simd_support.h"

namespace {

using sty::segment::BallFillKernels;
using sty::segment::FrameLoadKernels;
using sty::test::Fill;
using sty::test::Isa;

// The shared fills and sparse ones, which the ball fill meets on real masks.
constexpr Fill kFills[] = {Fill::kRandom, Fill::kZero, Fill::kFull, Fill::kChecker, Fill::kSparse};

template <typename T>
std::vector<T> make_values(size_t n, Fill fill, uint32_t seed, uint32_t full) {
  std::vector<T> v(n);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::kRandom: v[i] = static_cast<T>(rng() % (uint64_t{full} + 1)); break;
      case Fill::kZero: v[i] = 0; break;
      case Fill::kFull: v[i] = static_cast<T>(full); break;
      case Fill::kChecker: v[i] = static_cast<T>((i + i / 5) % 2 ? full : 0); break;
      case Fill::kSparse: v[i] = static_cast<T>(rng() % 17 == 0 ? 1 : 0); break;
    }
  }
  return v;
}

std::vector<int32_t> widths() { return sty::test::simd_widths({88, 176, 320, 1280}); }

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0x5A;

// bytes with kGuard guard bytes on each side.
std::vector<uint8_t> guarded(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> v(bytes.size() + 2 * kGuard, kGuardByte);
  for (size_t i = 0; i < bytes.size(); ++i) v[kGuard + i] = bytes[i];
  return v;
}

class SegmentKernels : public testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    const Isa& v = GetParam();
    if (sty::test::cpu_lacks(v)) GTEST_SKIP() << "CPU lacks " << v.name;
  }
};

// Inputs at offset 1 from their allocation as well, and guard bytes around every output.
TEST_P(SegmentKernels, EdgeMaskRowMatchesReference) {
  const FrameLoadKernels ref = sty::test::kernels_for(sty::segment::init_frame_load_kernels, 0);
  const FrameLoadKernels opt =
      sty::test::kernels_for(sty::segment::init_frame_load_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      if (w < 3) continue;
      for (const int32_t threshold : {0, 10, 128, 254}) {
        const auto seed = static_cast<uint32_t>(w * 7 + threshold);
        const std::vector<uint8_t> rows = make_values<uint8_t>(3 * static_cast<size_t>(w) + 1, fill, seed, 255);
        const uint8_t* above = rows.data() + 1;
        std::vector<uint8_t> expected = guarded(std::vector<uint8_t>(static_cast<size_t>(w)));
        std::vector<uint8_t> actual(expected);
        ref.edge_mask_row(above, above + w, above + 2 * w, expected.data() + kGuard, w, threshold);
        opt.edge_mask_row(above, above + w, above + 2 * w, actual.data() + kGuard, w, threshold);
        ASSERT_EQ(actual, expected) << "width " << w << " threshold " << threshold;
      }
    }
  }
}

TEST_P(SegmentKernels, BlockMaskRowMatchesReference) {
  const BallFillKernels ref = sty::test::kernels_for(sty::segment::init_ball_fill_kernels, 0);
  const BallFillKernels opt =
      sty::test::kernels_for(sty::segment::init_ball_fill_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t count : widths()) {
      const auto seed = static_cast<uint32_t>(count * 5 + static_cast<int>(fill));
      // Edges of every byte value, 255 among them; labels of every sign, one word before the row.
      const std::vector<uint8_t> edges = make_values<uint8_t>(count + 1, fill, seed, 255);
      const std::vector<int32_t> labels =
          make_values<int32_t>(static_cast<size_t>(count) + 1, fill, seed + 1, 0xFFFFFFFFu);
      const std::vector<int32_t> above =
          make_values<int32_t>(static_cast<size_t>(count), Fill::kSparse, seed + 2, 1);
      std::vector<uint8_t> expected = guarded(std::vector<uint8_t>(static_cast<size_t>(count)));
      std::vector<uint8_t> actual(expected);
      const int32_t* row = labels.data() + 1;
      ref.block_mask_row(edges.data() + 1, row, above.data(), expected.data() + kGuard, count);
      opt.block_mask_row(edges.data() + 1, row, above.data(), actual.data() + kGuard, count);
      ASSERT_EQ(actual, expected) << "count " << count;
    }
  }
}

TEST_P(SegmentKernels, IntegralRowMatchesReference) {
  const BallFillKernels ref = sty::test::kernels_for(sty::segment::init_ball_fill_kernels, 0);
  const BallFillKernels opt =
      sty::test::kernels_for(sty::segment::init_ball_fill_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w * 3 + static_cast<int>(fill));
      // Whole bytes, and rows above near 2^32 so that the sums wrap.
      const std::vector<uint8_t> mask = make_values<uint8_t>(w + 1, fill, seed, 255);
      std::vector<uint32_t> above = make_values<uint32_t>(static_cast<size_t>(w), Fill::kRandom,
                                                          seed + 1, 0xFFFFFFFFu);
      std::vector<uint32_t> expected(static_cast<size_t>(w) + 2 * kGuard, 0xA5A5A5A5u);
      std::vector<uint32_t> actual(expected);
      ref.integral_row(mask.data() + 1, above.data(), expected.data() + kGuard, w);
      opt.integral_row(mask.data() + 1, above.data(), actual.data() + kGuard, w);
      ASSERT_EQ(actual, expected) << "width " << w;
    }
  }
}

TEST_P(SegmentKernels, ClearWindowsRowMatchesReference) {
  const BallFillKernels ref = sty::test::kernels_for(sty::segment::init_ball_fill_kernels, 0);
  const BallFillKernels opt =
      sty::test::kernels_for(sty::segment::init_ball_fill_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t count : widths()) {
      for (const int32_t side : {0, 2, 8}) {
        const size_t n = static_cast<size_t>(count + side);
        // Sums that wrap, and rows that mostly agree so that many windows are clear.
        auto top = make_values<uint32_t>(n, fill, static_cast<uint32_t>(count), 0xFFFFFFFFu);
        auto bottom = top;
        std::mt19937 rng(static_cast<uint32_t>(count + side));
        for (size_t i = 0; i < n; ++i) bottom[i] += rng() % 3 == 0 ? rng() : 7;
        std::vector<uint8_t> expected = guarded(std::vector<uint8_t>(static_cast<size_t>(count)));
        std::vector<uint8_t> actual(expected);
        ref.clear_windows_row(top.data(), bottom.data(), expected.data() + kGuard, count, side);
        opt.clear_windows_row(top.data(), bottom.data(), actual.data() + kGuard, count, side);
        ASSERT_EQ(actual, expected) << "count " << count << " side " << side;
      }
    }
  }
}

TEST_P(SegmentKernels, OrKernelsMatchReference) {
  const BallFillKernels ref = sty::test::kernels_for(sty::segment::init_ball_fill_kernels, 0);
  const BallFillKernels opt =
      sty::test::kernels_for(sty::segment::init_ball_fill_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w);
      const std::vector<uint8_t> row = make_values<uint8_t>(w, fill, seed, 1);
      for (const int32_t distance : {1, 2, 4, 5, 15, 16, 17, 40}) {
        std::vector<uint8_t> expected = guarded(row);
        std::vector<uint8_t> actual(expected);
        ref.or_ahead_row(expected.data() + kGuard, w, distance);
        opt.or_ahead_row(actual.data() + kGuard, w, distance);
        ASSERT_EQ(actual, expected) << "width " << w << " distance " << distance;
      }
      const std::vector<uint8_t> other = make_values<uint8_t>(w, Fill::kRandom, seed + 1, 255);
      std::vector<uint8_t> expected = guarded(row);
      std::vector<uint8_t> actual(expected);
      ref.or_row(expected.data() + kGuard, other.data(), w);
      opt.or_row(actual.data() + kGuard, other.data(), w);
      ASSERT_EQ(actual, expected) << "width " << w;
    }
  }
}

// Seeds at every position of rows of every width, behind covered-but-labelled and uncovered pixels.
TEST_P(SegmentKernels, FindSeedMatchesReference) {
  const BallFillKernels ref = sty::test::kernels_for(sty::segment::init_ball_fill_kernels, 0);
  const BallFillKernels opt =
      sty::test::kernels_for(sty::segment::init_ball_fill_kernels, GetParam().flags);
  for (const Fill fill : kFills) {
    for (const int32_t w : widths()) {
      const auto seed = static_cast<uint32_t>(w * 11 + static_cast<int>(fill));
      std::vector<uint8_t> ball = make_values<uint8_t>(w, fill, seed, 255);
      std::vector<int32_t> labels(static_cast<size_t>(w), 9);  // all labelled: no seed
      ASSERT_EQ(opt.find_seed(ball.data(), labels.data(), w), w) << "width " << w;
      for (int32_t at = 0; at < w; ++at) {
        labels.assign(static_cast<size_t>(w), 9);
        labels[at] = 0;
        std::mt19937 rng(seed + static_cast<uint32_t>(at));
        for (int32_t k = at + 1; k < w; ++k) labels[k] = rng() % 2 ? 0 : -1;
        for (const bool covered : {false, true}) {
          if (covered) ball[at] = 1;
          ASSERT_EQ(opt.find_seed(ball.data(), labels.data(), w),
                    ref.find_seed(ball.data(), labels.data(), w))
              << "width " << w << " at " << at;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SegmentKernels,
                         testing::ValuesIn(sty::test::target_isas(
                             {{"sse2", sty::kCpuSse2}, {"avx2", sty::kCpuAvx2}}, true)),
                         [](const testing::TestParamInfo<Isa>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
