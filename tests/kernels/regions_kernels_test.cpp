// The label memory's row kernels against their references.
#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "kernels/kernel_test.h"
#include "regions/label_memory.h"

namespace {

using sty::check::Out;
using sty::regions::LabelMemoryKernels;

// A new kernel in the table needs its test here.
static_assert(sizeof(LabelMemoryKernels) == 2 * sizeof(void*));

using LabelMemoryKernelsTest =
    sty::check::KernelTest<LabelMemoryKernels, sty::regions::init_label_memory_kernels>;

// How the previous frame's colours relate to the current ones.
enum class Change { kNearThreshold, kRandom, kBlackWhite, kCheckerboard };
constexpr Change kChanges[] = {Change::kNearThreshold, Change::kRandom, Change::kBlackWhite,
                               Change::kCheckerboard};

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

// Both kernels, the one that leaves uncarried labels and the one that clears them, on labels that
// start out as a mix of zeros and other values.
template <typename Pair>
void expect_matches_reference(const Pair& k) {
  for (const Change change : kChanges) {
    for (const int32_t count : sty::check::widths({160, 320, 1280}, 0, 3 * 32 + 5)) {
      const auto seed = static_cast<uint32_t>(count * 4 + static_cast<int>(change));
      const Frames f = make_frames(count, change, seed);
      std::vector<int32_t> prev_labels(static_cast<size_t>(count));
      std::vector<int32_t> start(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        prev_labels[i] = 1000 + i;
        start[i] = i % 3 == 0 ? 0 : -i;
      }
      Out<int32_t> labels(start);
      k.call(f.color.data() + 1, f.prev_color.data() + 1, prev_labels.data(), labels, count);
      ASSERT_EQ(labels.difference(), "") << "count " << count << " change " << int(change);
    }
  }
}

TEST_P(LabelMemoryKernelsTest, CarryLabelsRow) {
  STY_KERNEL_PAIR(k, &LabelMemoryKernels::carry_labels_row);
  expect_matches_reference(k);
}

TEST_P(LabelMemoryKernelsTest, CarryOrClearLabelsRow) {
  STY_KERNEL_PAIR(k, &LabelMemoryKernels::carry_or_clear_labels_row);
  expect_matches_reference(k);
}

// The threshold itself, in every lane position: 99 carries, 100 does not.
TEST_P(LabelMemoryKernelsTest, ThresholdInEveryLane) {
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
      opt().carry_labels_row(color.data(), prev.data(), prev_labels.data(), kept.data(), kCount);
      opt().carry_or_clear_labels_row(color.data(), prev.data(), prev_labels.data(), cleared.data(),
                                      kCount);
      for (int32_t i = 0; i < kCount; ++i) {
        const bool carried = i == lane && carries[d];
        ASSERT_EQ(kept[i], carried ? 7 : -1) << "delta " << d << " lane " << lane;
        ASSERT_EQ(cleared[i], carried ? 7 : 0) << "delta " << d << " lane " << lane;
      }
    }
  }
}

STY_INSTANTIATE_KERNEL_TESTS(LabelMemoryKernelsTest);

}  // namespace
