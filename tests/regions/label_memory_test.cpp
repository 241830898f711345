// Label memory: which pixels keep their previous label, what is stored, and the frame counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "regions/label_memory.h"
#include "segment/label_runs.h"
#include "stylizeTamro/regions.h"

namespace {

// The two records of a w x h reduced frame, with exactly sized buffers.
// The planes that hold recorded runs (integral, bestDistance) and the Lab bytes they sum come
// along.
struct Memory {
  std::vector<uint8_t> color, prev_color, lab;
  std::vector<int32_t> labels, prev_labels, best_distance;
  std::vector<uint32_t> integral;
  StylizationModel style{};
  SegmentationModel seg{};

  Memory(int w, int h)
      : color(w * h * 3),
        prev_color(w * h * 3),
        lab(w * h * 3),
        labels(w * h),
        prev_labels(w * h),
        best_distance(w * h),
        integral(w * h) {
    style.smallWidth = w;
    style.smallHeight = h;
    style.prevColor = prev_color.data();
    style.prevLabels = prev_labels.data();
    seg.width = w;
    seg.height = h;
    point_at_own_planes();
  }
  Memory(const Memory& other) : Memory(other.style.smallWidth, other.style.smallHeight) {
    *this = other;
  }
  Memory& operator=(const Memory& other) {
    color = other.color;
    prev_color = other.prev_color;
    lab = other.lab;
    labels = other.labels;
    prev_labels = other.prev_labels;
    best_distance = other.best_distance;
    integral = other.integral;
    style = other.style;
    seg = other.seg;
    style.prevColor = prev_color.data();
    style.prevLabels = prev_labels.data();
    point_at_own_planes();
    return *this;
  }

 private:
  void point_at_own_planes() {
    seg.color = color.data();
    seg.lab = lab.data();
    seg.labels = labels.data();
    seg.bestDistance = best_distance.data();
    seg.integral = integral.data();
  }
};

TEST(LabelMemory, DistanceIsSquaredOverAllBytesAlike) {
  const uint8_t a[3] = {10, 20, 30};
  const uint8_t b[3] = {15, 15, 37};
  EXPECT_EQ(CS_DistanceRGB(a, b), 99);
  EXPECT_EQ(CS_DistanceRGB(b, a), 99);
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t white[3] = {255, 255, 255};
  EXPECT_EQ(CS_DistanceRGB(black, white), 3 * 255 * 255);
  EXPECT_EQ(CS_DistanceRGB(white, white), 0);
}

TEST(LabelMemory, FirstFrameCarriesNothing) {
  Memory m(4, 2);
  m.style.frameCount = 0;
  m.style.prevRegionCount = 7;  // whatever the memory holds, it is not read
  m.prev_labels.assign(8, 3);
  m.seg.regionCount = 0;
  CS_PropagationLabel(&m.style, &m.seg);
  EXPECT_EQ(m.seg.regionCount, 0);
  EXPECT_EQ(m.labels, std::vector<int32_t>(8, 0));
}

struct CarryCase {
  const char* name;
  int d0, d1, d2;  // change of the pixel's three bytes since the previous frame
  bool keeps;
};

class LabelCarry : public ::testing::TestWithParam<CarryCase> {};

TEST_P(LabelCarry, SquaredDistanceUpTo99KeepsTheLabel) {
  const CarryCase& c = GetParam();
  Memory m(2, 2);
  for (int i = 0; i < 12; ++i) m.prev_color[i] = m.color[i] = static_cast<uint8_t>(100 + i);
  m.color[3] = static_cast<uint8_t>(m.prev_color[3] + c.d0);  // pixel 1 changes
  m.color[4] = static_cast<uint8_t>(m.prev_color[4] + c.d1);
  m.color[5] = static_cast<uint8_t>(m.prev_color[5] + c.d2);
  m.prev_labels = {3, 4, 5, 6};
  m.style.prevRegionCount = 9;
  m.style.frameCount = 1;
  CS_PropagationLabel(&m.style, &m.seg);
  EXPECT_EQ(m.seg.regionCount, 9);
  EXPECT_EQ(m.labels, (std::vector<int32_t>{3, c.keeps ? 4 : 0, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(LabelMemory, LabelCarry,
                         ::testing::Values(CarryCase{"Unchanged", 0, 0, 0, true},
                                           CarryCase{"Distance99", 5, 5, 7, true},
                                           CarryCase{"Distance99Darker", -5, -7, -5, true},
                                           CarryCase{"Distance100", 10, 0, 0, false},
                                           CarryCase{"Distance147", 7, 7, 7, false}),
                         [](const ::testing::TestParamInfo<CarryCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(LabelMemory, StillSceneKeepsEveryLabelAndTheCount) {
  Memory m(4, 4);
  for (int i = 0; i < 48; ++i) m.color[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 16; ++i) m.labels[i] = 1 + i % 5;
  m.seg.regionCount = 5;
  const std::vector<int32_t> labels = m.labels;
  CS_DataPrepare(&m.style, &m.seg);
  EXPECT_EQ(m.style.frameCount, 1u);
  EXPECT_EQ(m.style.prevRegionCount, 5);
  EXPECT_EQ(m.prev_labels, labels);
  EXPECT_EQ(m.prev_color, m.color);

  // The next frame's loading clears labels and count; the same picture gets them all back.
  m.labels.assign(16, 0);
  m.seg.regionCount = 0;
  CS_PropagationLabel(&m.style, &m.seg);
  EXPECT_EQ(m.labels, labels);
  EXPECT_EQ(m.seg.regionCount, 5);
}

TEST(LabelMemory, CounterWrapsToAFirstFrame) {
  Memory m(2, 2);
  m.style.frameCount = UINT32_MAX;
  m.labels = {1, 1, 2, 2};
  m.seg.regionCount = 2;
  CS_DataPrepare(&m.style, &m.seg);
  EXPECT_EQ(m.style.frameCount, 0u);
  m.labels.assign(4, 0);
  m.seg.regionCount = 0;
  CS_PropagationLabel(&m.style, &m.seg);  // treated as a first frame
  EXPECT_EQ(m.labels, std::vector<int32_t>(4, 0));
  EXPECT_EQ(m.seg.regionCount, 0);
  CS_DataPrepare(&m.style, &m.seg);
  EXPECT_EQ(m.style.frameCount, 1u);
}

// The pipeline's fused step against the clear followed by CS_PropagationLabel, on stale labels.
struct FusedCase {
  const char* name;
  uint32_t frame_count;
  int seg_width;  // the segmentation's width; the memory is 4 x 3
};

class ClearAndPropagate : public ::testing::TestWithParam<FusedCase> {};

TEST_P(ClearAndPropagate, EqualsClearThenPropagation) {
  const FusedCase& c = GetParam();
  Memory fused(4, 3);
  for (int i = 0; i < 36; ++i) {
    fused.color[i] = static_cast<uint8_t>(7 * i);
    fused.prev_color[i] = static_cast<uint8_t>(7 * i + (i % 5 == 0 ? 11 : 2));
  }
  for (int i = 0; i < 12; ++i) fused.prev_labels[i] = 20 + i;
  fused.style.frameCount = c.frame_count;
  fused.style.prevRegionCount = 40;
  fused.seg.width = c.seg_width;
  Memory expected = fused;
  fused.labels.assign(12, -9);  // what the previous frame left
  fused.seg.regionCount = 0;
  sty::regions::clear_and_propagate_labels(&fused.style, &fused.seg);
  // The loader clears the segmentation's own plane only.
  expected.labels.assign(12, -9);
  std::fill_n(expected.labels.begin(), c.seg_width * 3, 0);
  expected.seg.regionCount = 0;
  CS_PropagationLabel(&expected.style, &expected.seg);
  EXPECT_EQ(fused.labels, expected.labels);
  EXPECT_EQ(fused.seg.regionCount, expected.seg.regionCount);
}

// Count and Lab sums per label: of the pixels of the segmentation's plane, or of what the parts
// recorded, the pixels of a band past its room scanned as the segmentation does.
using LabSums = std::map<int32_t, std::array<int64_t, 4>>;

void add_pixel(LabSums& sums, int32_t label, const uint8_t* lab) {
  if (label == 0) return;
  std::array<int64_t, 4>& s = sums[label];
  for (int k = 0; k < 3; ++k) s[k] += lab[k];
  ++s[3];
}

LabSums sums_of_pixels(const Memory& m) {
  LabSums sums;
  for (int i = 0; i < m.seg.width * m.seg.height; ++i) add_pixel(sums, m.labels[i], &m.lab[3 * i]);
  return sums;
}

LabSums sums_of_runs(const sty::segment::CarriedRuns& runs, const Memory& m) {
  LabSums sums;
  for (int32_t p = 0; p < runs.bands; ++p) {
    sty::segment::apply_runs(runs.band[p], [&](int32_t label, int32_t count, const int32_t* s) {
      if (label == 0) return;  // recorded too, but adding nowhere, as the pixels' sums
      std::array<int64_t, 4>& t = sums[label];
      for (int k = 0; k < 3; ++k) t[k] += s[k];
      t[3] += count;
    });
    for (int64_t i = runs.band[p].resume; i < runs.band[p].end; ++i) {
      add_pixel(sums, m.labels[i], &m.lab[3 * i]);
    }
  }
  return sums;
}

// In parts, the carry-over also records the runs of the labels it leaves: runs of three labels,
// more than a band of one row has room for.
TEST_P(ClearAndPropagate, RecordsTheRunsOfWhatItLeaves) {
  const FusedCase& c = GetParam();
  Memory m(4, 3);
  for (int i = 0; i < 36; ++i) {
    m.color[i] = static_cast<uint8_t>(7 * i);
    m.prev_color[i] = static_cast<uint8_t>(7 * i + (i % 5 == 0 ? 11 : 2));
    m.lab[i] = static_cast<uint8_t>(200 - 5 * i);
  }
  for (int i = 0; i < 12; ++i) m.prev_labels[i] = 20 + i / 3;
  m.style.frameCount = c.frame_count;
  m.style.prevRegionCount = 40;
  m.seg.width = c.seg_width;
  m.labels.assign(12, -9);
  sty::segment::CarriedRuns runs;
  runs.bands = 3;
  sty::regions::take_carried_region_count(&m.style, &m.seg);
  for (int32_t p = 0; p < runs.bands; ++p) {
    sty::regions::clear_and_propagate_part(&m.style, &m.seg, p, runs.bands, &runs);
  }
  EXPECT_EQ(sums_of_runs(runs, m), sums_of_pixels(m));
}

INSTANTIATE_TEST_SUITE_P(LabelMemory, ClearAndPropagate,
                         ::testing::Values(FusedCase{"FirstFrame", 0, 4},
                                           FusedCase{"LaterFrame", 1, 4},
                                           FusedCase{"LastFrameBeforeWrap", UINT32_MAX, 4},
                                           FusedCase{"SmallerSegmentation", 5, 2}),
                         [](const ::testing::TestParamInfo<FusedCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
