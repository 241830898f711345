// Optimised label-carrying kernels against their reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "regions/label_memory.h"
#include "base/cpu.h"
#include "support/simd_support.h"

namespace {

using sty::test::Isa;

// How the previous frame's colours relate to the current ones.
enum class Change { kNearThreshold, kRandom, kBlackWhite, kCheckerboard };

struct Frames {
  std::vector<uint8_t> color;
  std::vector<uint8_t> prev_color;
};

// count pixels from offset 1 of their allocation: the kernels take no alignment for granted.
Frames make_frames(int32_t count, Change change, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t bytes = 3 * static_cast<size_t>(count) + 1;
  Frames f{std::vector<uint8_t>(bytes), std::vector<uint8_t>(bytes)};
  for (size_t i = 1; i < bytes; ++i) {
    switch (change) {
      case Change::kNearThreshold: {
        // Differences of -11 ... 11 per byte put many pixels on both sides of 99 and 100.
        const int base = static_cast<int>(rng() % 256);
        const int moved = base + static_cast<int>(rng() % 23) - 11;
        f.color[i] = static_cast<uint8_t>(base);
        f.prev_color[i] = static_cast<uint8_t>(std::clamp(moved, 0, 255));
        break;
      }
      case Change::kRandom:
        f.color[i] = static_cast<uint8_t>(rng());
        f.prev_color[i] = static_cast<uint8_t>(rng());
        break;
      case Change::kBlackWhite:
        f.color[i] = 255;
        f.prev_color[i] = 0;
        break;
      case Change::kCheckerboard:
        f.color[i] = (i / 3) % 2 ? 255 : 0;
        f.prev_color[i] = (i / 3 + i / 7) % 2 ? 255 : 0;
        break;
    }
  }
  return f;
}

class CarryLabelsKernel : public testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    const Isa& v = GetParam();
    if (sty::test::cpu_lacks(v)) GTEST_SKIP() << "CPU lacks " << v.name;
  }
};

// Both kernels: the one that leaves uncarried labels, and the one that clears them.
using KernelFor = sty::regions::CarryLabelsRowFn (*)(uint32_t);

void expect_matches_reference(KernelFor kernel_for, uint32_t flag) {
  const sty::regions::CarryLabelsRowFn ref = kernel_for(0);
  const sty::regions::CarryLabelsRowFn opt = kernel_for(flag);
  const std::vector<int32_t> counts = sty::test::simd_widths({160, 320, 1280}, 0, 3 * 32 + 5);
  constexpr size_t kGuard = 8;
  constexpr int32_t kGuardWord = 0x5A5A5A5A;
  for (const Change change :
       {Change::kNearThreshold, Change::kRandom, Change::kBlackWhite, Change::kCheckerboard}) {
    for (const int32_t count : counts) {
      const auto seed = static_cast<uint32_t>(count * 4 + static_cast<int>(change));
      const Frames f = make_frames(count, change, seed);
      std::vector<int32_t> prev_labels(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) prev_labels[i] = 1000 + i;
      std::vector<int32_t> expected(static_cast<size_t>(count) + 2 * kGuard, kGuardWord);
      for (int32_t i = 0; i < count; ++i) expected[kGuard + i] = i % 3 == 0 ? 0 : -i;
      std::vector<int32_t> actual(expected);
      ref(f.color.data() + 1, f.prev_color.data() + 1, prev_labels.data(), expected.data() + kGuard,
          count);
      opt(f.color.data() + 1, f.prev_color.data() + 1, prev_labels.data(), actual.data() + kGuard,
          count);
      ASSERT_EQ(actual, expected) << "count " << count << " change " << static_cast<int>(change);
    }
  }
}

TEST_P(CarryLabelsKernel, MatchesReference) {
  expect_matches_reference(
      [](uint32_t flags) {
        return sty::test::kernels_for(sty::regions::init_label_memory_kernels, flags)
            .carry_labels_row;
      },
      GetParam().flags);
}

TEST_P(CarryLabelsKernel, ClearingVariantMatchesReference) {
  expect_matches_reference(
      [](uint32_t flags) {
        return sty::test::kernels_for(sty::regions::init_label_memory_kernels, flags)
            .carry_or_clear_labels_row;
      },
      GetParam().flags);
}

// The threshold itself, in every lane position: 99 carries, 100 does not.
TEST_P(CarryLabelsKernel, ThresholdInEveryLane) {
  const sty::regions::CarryLabelsRowFn keep =
      sty::test::kernels_for(sty::regions::init_label_memory_kernels, GetParam().flags)
          .carry_labels_row;
  const sty::regions::CarryLabelsRowFn clear =
      sty::test::kernels_for(sty::regions::init_label_memory_kernels, GetParam().flags)
          .carry_or_clear_labels_row;
  constexpr int32_t kCount = 64;
  const uint8_t deltas[][3] = {{5, 5, 7}, {10, 0, 0}, {0, 9, 0}, {7, 7, 7}, {0, 0, 0}, {6, 6, 6}};
  const bool carries[] = {true, false, true, false, true, false};  // 99, 100, 81, 147, 0, 108
  for (size_t d = 0; d < std::size(deltas); ++d) {
    for (int32_t lane = 0; lane < kCount; ++lane) {
      std::vector<uint8_t> color(3 * kCount, 100);
      std::vector<uint8_t> prev(3 * kCount, 0);  // every other pixel far off
      for (int k = 0; k < 3; ++k) prev[3 * lane + k] = static_cast<uint8_t>(100 + deltas[d][k]);
      std::vector<int32_t> prev_labels(kCount, 7);
      std::vector<int32_t> kept(kCount, -1);
      std::vector<int32_t> cleared(kCount, -1);
      keep(color.data(), prev.data(), prev_labels.data(), kept.data(), kCount);
      clear(color.data(), prev.data(), prev_labels.data(), cleared.data(), kCount);
      for (int32_t i = 0; i < kCount; ++i) {
        const bool carried = i == lane && carries[d];
        ASSERT_EQ(kept[i], carried ? 7 : -1) << "delta " << d << " lane " << lane;
        ASSERT_EQ(cleared[i], carried ? 7 : 0) << "delta " << d << " lane " << lane;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CarryLabelsKernel,
                         testing::ValuesIn(sty::test::target_isas({{"avx2", sty::kCpuAvx2}}, true)),
                         [](const testing::TestParamInfo<Isa>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
