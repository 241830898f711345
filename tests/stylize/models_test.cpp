// The two working records: sizes, index tables, release, and the region statistics records.
#include <gtest/gtest.h>

#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace {

struct ModelCase {
  const char* name;
  int width, height, shift;
  int small_width, small_height;
};

class StyleModelSizes : public ::testing::TestWithParam<ModelCase> {};

TEST_P(StyleModelSizes, ReducedSizesAndIndexTables) {
  const ModelCase& c = GetParam();
  StylizationModel m;
  CS_CreateStylizationModel(&m, c.width, c.height, c.shift);
  EXPECT_EQ(m.width, c.width);
  EXPECT_EQ(m.height, c.height);
  EXPECT_EQ(m.scaleShift, c.shift);
  EXPECT_EQ(m.smallWidth, c.small_width);
  EXPECT_EQ(m.smallHeight, c.small_height);
  EXPECT_EQ(m.frameCount, 0u);
  EXPECT_EQ(m.prevRegionCount, 0);
  for (int i = 0; i < m.smallWidth; ++i) ASSERT_EQ(m.xIndex[i], i << c.shift);
  for (int j = 0; j < m.smallHeight; ++j) ASSERT_EQ(m.yIndex[j], j << c.shift);
  // Every buffer exists and is as large as its users write: touch the last byte of each.
  const int s = m.smallWidth * m.smallHeight;
  m.smallFrame[(s * 3) / 2 - 1] = 1;
  m.prevColor[s * 3 - 1] = 1;
  m.paintedFrame[s * 3 - 1] = 1;
  m.prevLabels[s - 1] = 1;
  m.edgeMapArray[255] = 1;
  m.smoothLuma[c.width * c.height - 1] = 1;
  m.edgeStrength[c.width * c.height - 1] = 1;
  CS_ClearStyModel(&m);
}

INSTANTIATE_TEST_SUITE_P(Models, StyleModelSizes,
                         ::testing::Values(ModelCase{"Qcif", 176, 144, 1, 88, 72},
                                           ModelCase{"Vga", 640, 480, 1, 320, 240},
                                           ModelCase{"NoReduction", 64, 32, 0, 64, 32},
                                           ModelCase{"Quarter", 64, 32, 2, 16, 8}),
                         [](const ::testing::TestParamInfo<ModelCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(Models, SegmentationModelHasRoomForTwiceAsManyLabelsAsPixels) {
  SegmentationModel seg;
  CS_CreateTrappedballSegmentation(&seg, 88, 72);
  EXPECT_EQ(seg.width, 88);
  EXPECT_EQ(seg.height, 72);
  ASSERT_NE(seg.fifo, nullptr);
  ASSERT_NE(seg.heap, nullptr);
  EXPECT_EQ(seg.fifo->capacity, 4096);
  EXPECT_EQ(seg.heap->capacity, 4096);
  const int p = 88 * 72;
  seg.regions[2 * p].pixelCount = 1;  // labels 0 ... 2P fit
  seg.reindexTable[2 * p] = 1;
  seg.labels[p - 1] = 0;
  seg.regionStyled[3 * p - 1] = 0;
  CS_ClearSegmentationModel(&seg);
}

TEST(Models, ClearingOneKindOfSumKeepsTheOther) {
  RegionColorModel r = {{10, 20, 30}, {1, 2, 3}, 5};
  RegionColorModel lab_cleared = r;
  CS_InitLabmodel(&lab_cleared);
  EXPECT_EQ(lab_cleared.colorSum[0], 10);
  EXPECT_EQ(lab_cleared.colorSum[2], 30);
  EXPECT_EQ(lab_cleared.labSum[0] | lab_cleared.labSum[1] | lab_cleared.labSum[2], 0);
  EXPECT_EQ(lab_cleared.pixelCount, 0);
  CS_Initrgbmodel(&r);
  EXPECT_EQ(r.colorSum[0] | r.colorSum[1] | r.colorSum[2], 0);
  EXPECT_EQ(r.labSum[0], 1);
  EXPECT_EQ(r.labSum[2], 3);
  EXPECT_EQ(r.pixelCount, 0);
}

TEST(Models, BothKindsOfSumShareOnePixelCountAndAddUnsignedBytes) {
  RegionColorModel r;
  CS_Initrgbmodel(&r);
  CS_InitLabmodel(&r);
  const uint8_t lab[3] = {200, 128, 90};
  CS_AddLabColor(&r, lab);
  CS_AddLabColor(&r, lab);
  EXPECT_EQ(r.labSum[0], 400);
  EXPECT_EQ(r.labSum[1], 256);
  EXPECT_EQ(r.labSum[2], 180);
  EXPECT_EQ(r.pixelCount, 2);
  const uint8_t white[3] = {255, 255, 255};
  CS_AddRGBColor(&r, white);
  EXPECT_EQ(r.colorSum[0], 255);
  EXPECT_EQ(r.colorSum[1], 255);
  EXPECT_EQ(r.colorSum[2], 255);
  EXPECT_EQ(r.pixelCount, 3);
}

}  // namespace
