// Label memory: which pixels keep their previous label, what is stored, and the frame counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "regions/label_memory.h"
#include "stylizeTamro/regions.h"

namespace {

// The two records of a w x h reduced frame, with exactly sized buffers.
struct Memory {
  std::vector<uint8_t> color, prev_color;
  std::vector<int32_t> labels, prev_labels;
  StylizationModel style{};
  SegmentationModel seg{};

  Memory(int w, int h)
      : color(w * h * 3), prev_color(w * h * 3), labels(w * h), prev_labels(w * h) {
    style.smallWidth = w;
    style.smallHeight = h;
    style.prevColor = prev_color.data();
    style.prevLabels = prev_labels.data();
    seg.width = w;
    seg.height = h;
    seg.color = color.data();
    seg.labels = labels.data();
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
  expected.seg.color = expected.color.data();
  expected.seg.labels = expected.labels.data();
  expected.style.prevColor = expected.prev_color.data();
  expected.style.prevLabels = expected.prev_labels.data();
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

INSTANTIATE_TEST_SUITE_P(LabelMemory, ClearAndPropagate,
                         ::testing::Values(FusedCase{"FirstFrame", 0, 4},
                                           FusedCase{"LaterFrame", 1, 4},
                                           FusedCase{"LastFrameBeforeWrap", UINT32_MAX, 4},
                                           FusedCase{"SmallerSegmentation", 5, 2}),
                         [](const ::testing::TestParamInfo<FusedCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
