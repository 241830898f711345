// The SegmentationModel: its sizes and release, and the region statistics records.
#include <gtest/gtest.h>

#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"

namespace {

// Works on the records directly, without segmenting a frame. A created model is checked by writing
// at the far end of its arrays, and a RegionColorModel on the stack is cleared and added to. The
// two kinds of sum sit beside one pixelCount, so either clear resets it and either add raises it.
TEST(SegmentationModel, HasRoomForTwiceAsManyLabelsAsPixels) {
  SegmentationModel seg;
  CS_CreateTrappedballSegmentation(&seg, 88, 72);
  EXPECT_EQ(seg.width, 88);
  EXPECT_EQ(seg.height, 72);
  ASSERT_NE(seg.fifo, nullptr);
  ASSERT_NE(seg.heap, nullptr);
  // Both queues start at 4096 entries, fewer than the 6336 pixels of this frame, so their capacity
  // is not the pixel count.
  EXPECT_EQ(seg.fifo->capacity, 4096);
  EXPECT_EQ(seg.heap->capacity, 4096);
  const int p = 88 * 72;
  seg.regions[2 * p].pixelCount = 1;  // labels 0 ... 2P fit
  seg.reindexTable[2 * p] = 1;
  seg.labels[p - 1] = 0;
  seg.regionStyled[3 * p - 1] = 0;
  CS_ClearSegmentationModel(&seg);
}

TEST(SegmentationModel, ClearingOneKindOfSumKeepsTheOther) {
  RegionColorModel r = {{10, 20, 30}, {1, 2, 3}, 5};
  RegionColorModel lab_cleared = r;
  CS_InitLabmodel(&lab_cleared);
  EXPECT_EQ(lab_cleared.colorSum[0], 10);
  EXPECT_EQ(lab_cleared.colorSum[2], 30);
  // The OR of the three sums is 0 only if each of them is 0.
  EXPECT_EQ(lab_cleared.labSum[0] | lab_cleared.labSum[1] | lab_cleared.labSum[2], 0);
  EXPECT_EQ(lab_cleared.pixelCount, 0);
  CS_Initrgbmodel(&r);
  EXPECT_EQ(r.colorSum[0] | r.colorSum[1] | r.colorSum[2], 0);
  EXPECT_EQ(r.labSum[0], 1);
  EXPECT_EQ(r.labSum[2], 3);
  EXPECT_EQ(r.pixelCount, 0);
}

TEST(SegmentationModel, BothKindsOfSumShareOnePixelCountAndAddUnsignedBytes) {
  RegionColorModel r;
  CS_Initrgbmodel(&r);
  CS_InitLabmodel(&r);
  // 200 and 128 would turn negative if read as signed bytes, and two additions of 200 give 400,
  // which no longer fits a byte.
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
