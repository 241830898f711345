// The StylizationModel: its reduced sizes, index tables and release.
#include <gtest/gtest.h>

#include "stylizeTamro/models.h"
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

}  // namespace
