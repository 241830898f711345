// Frame loading: the gradient with its 8-bit wrap-around, the 0/255 edge mask and the loaded
// images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "segment_model.h"
#include "stylizeTamro/color.h"
#include "stylizeTamro/segment.h"
#include "support/test_support.h"

namespace {

using sty::test::SegmentModel;

std::vector<std::string> mask_picture(const std::vector<uint8_t>& mask, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint8_t v = mask[static_cast<size_t>(y) * w + x];
      row += v == 255 ? '#' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct EdgeCase {
  const char* name;
  int w, h;
  uint8_t (*luma)(int x, int y);
  std::vector<std::string> expected;  // '#' = 255, '.' = 0
};

class EdgeMask : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeMask, MatchesHandWorkedMask) {
  const EdgeCase& c = GetParam();
  std::vector<uint8_t> luma(static_cast<size_t>(c.w) * c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) luma[static_cast<size_t>(y) * c.w + x] = c.luma(x, y);
  std::vector<uint8_t> mask(luma.size(), 0);  // cleared as the loader does
  CS_EdgeDetect(luma.data(), mask.data(), c.w, c.h, 10);
  EXPECT_EQ(mask_picture(mask, c.w, c.h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeMask,
    testing::Values(
        // The pixel's own luma has weight 0: its four neighbours are edges, it and the diagonals
        // not.
        EdgeCase{"BrightPixelMarksItsFourNeighbours",
                 7,
                 7,
                 [](int x, int y) -> uint8_t { return x == 3 && y == 3 ? 100 : 0; },
                 {".......", ".......", "...#...", "..#.#..", "...#...", ".......", "......."}},
        EdgeCase{"VerticalStepIsTwoPixelsWide",
                 10,
                 4,
                 [](int x, int) -> uint8_t { return x >= 5 ? 100 : 0; },
                 {"....##....", "....##....", "....##....", "....##...."}},
        // Columns 0 and w - 1 see only the vertical term, rows 0 and h - 1 only the horizontal one.
        EdgeCase{"HorizontalStepMarksBorderColumnsNotBorderRows",
                 4,
                 5,
                 [](int, int y) -> uint8_t { return y >= 2 ? 50 : 0; },
                 {"....", "####", "####", "....", "...."}},
        // Gradients 10 (x = 1), 21 (x = 2), 11 (x = 3), 0 (x = 4): only above 10 is an edge.
        EdgeCase{"ThresholdIsStrict",
                 6,
                 3,
                 [](int x, int) -> uint8_t {
                   static const uint8_t row[6] = {0, 0, 10, 21, 21, 21};
                   return row[x];
                 },
                 {"..##..", "..##..", "..##.."}},
        // Horizontal 128 + vertical 130 wraps to 2 at the centre.
        EdgeCase{"WrappedGradientIsNoEdge",
                 3,
                 3,
                 [](int x, int y) -> uint8_t {
                   if (x == 2 && y == 1) return 128;
                   return x == 1 && y == 2 ? 130 : 0;
                 },
                 {"...", "...", "..."}},
        // 200 + 100 wraps to 44, still an edge.
        EdgeCase{"WrappedGradientAboveThreshold",
                 3,
                 3,
                 [](int x, int y) -> uint8_t {
                   if (x == 2 && y == 1) return 200;
                   return x == 1 && y == 2 ? 100 : 0;
                 },
                 {"...", ".#.", "..."}}),
    [](const testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.name); });

TEST(SobelSmooth, VerticalTermWrapsAndAddsToBorderColumns) {
  // 3 x 3: horizontal 128 and vertical 130 at the centre give (128 + 130) mod 256.
  const uint8_t src[9] = {0, 0, 0, 0, 7, 128, 0, 130, 0};
  uint8_t dst[9];
  for (uint8_t& d : dst) d = 250;
  CS_SobelSmooth(src, dst, 3, 3);
  EXPECT_EQ(dst[4], 2);
  EXPECT_EQ(dst[1], 0);  // row 0: horizontal term only, assigned
  EXPECT_EQ(dst[7], 0);
  EXPECT_EQ(dst[3], 250);  // column 0: previous byte plus a vertical term of 0
  EXPECT_EQ(dst[5], 250);
  for (int corner : {0, 2, 6, 8}) EXPECT_EQ(dst[corner], 250) << corner;
}

TEST(SobelSmooth, NarrowPlanesGetOnlyThePassThatFits) {
  // Two columns: no horizontal pass; the vertical term 10 wraps 250 round to 4.
  const uint8_t tall[8] = {0, 0, 9, 9, 10, 10, 9, 9};
  uint8_t tall_dst[8];
  for (uint8_t& d : tall_dst) d = 250;
  CS_SobelSmooth(tall, tall_dst, 2, 4);
  EXPECT_EQ(std::vector<uint8_t>(tall_dst, tall_dst + 8),
            (std::vector<uint8_t>{250, 250, 4, 4, 250, 250, 250, 250}));

  // Two rows: no vertical pass; columns 1 and 2 are assigned, 0 and 3 keep their bytes.
  const uint8_t wide[8] = {0, 5, 40, 9, 30, 0, 0, 0};
  uint8_t wide_dst[8];
  for (uint8_t& d : wide_dst) d = 250;
  CS_SobelSmooth(wide, wide_dst, 4, 2);
  EXPECT_EQ(std::vector<uint8_t>(wide_dst, wide_dst + 8),
            (std::vector<uint8_t>{250, 40, 4, 250, 250, 30, 0, 250}));
}

struct LoadCase {
  const char* name;
  int w, h;
  bool qcif_entry;
};

class LoadFrame : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFrame, ClearsLabelsAndBuildsMaskOfTheLuma) {
  const LoadCase& c = GetParam();
  SegmentModel m(c.w, c.h);
  const size_t n = static_cast<size_t>(c.w) * c.h;
  for (size_t i = 0; i < n; ++i) m.seg.labels[i] = static_cast<int32_t>(i % 5) + 1;
  std::memset(m.seg.edgeMask, 77, n);
  m.seg.regionCount = 77;
  const std::vector<uint8_t> frame = sty::test::random_bytes(n * 3 / 2, 41);

  if (c.qcif_entry) {
    CS_LoadOneFrame_Qcif(&m.seg, frame.data());
  } else {
    CS_LoadOneFrame(&m.seg, frame.data());
  }

  EXPECT_EQ(m.seg.regionCount, 0);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(n, 0));
  std::vector<uint8_t> expected_mask(n, 0);
  CS_EdgeDetect(frame.data(), expected_mask.data(), c.w, c.h, 10);
  EXPECT_EQ(std::vector<uint8_t>(m.seg.edgeMask, m.seg.edgeMask + n), expected_mask);
  for (size_t corner : {size_t{0}, size_t(c.w - 1), n - c.w, n - 1}) {
    EXPECT_EQ(m.seg.edgeMask[corner], 0) << corner;
  }

  std::vector<uint8_t> rgb(n * 3);
  ASSERT_EQ(CS_YUV2RGB(frame.data(), rgb.data(), c.w, c.h), 1);
  EXPECT_EQ(std::vector<uint8_t>(m.seg.color, m.seg.color + n * 3), rgb);
  // Lab stays packed, 3 bytes a pixel, whatever the width.
  for (size_t i = 0; i < n; ++i) {
    uint8_t lab[3];
    ASSERT_EQ(CS_RGB2Lab(rgb.data() + 3 * i, lab, 1, 1), 1);
    ASSERT_EQ(std::vector<uint8_t>(m.seg.lab + 3 * i, m.seg.lab + 3 * i + 3),
              std::vector<uint8_t>(lab, lab + 3))
        << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadFrame,
                         testing::Values(LoadCase{"Frame16x12", 16, 12, false},
                                         LoadCase{"QcifEntry88x72", 88, 72, true},
                                         LoadCase{"WidthNotMultipleOf4", 6, 4, false}),
                         [](const testing::TestParamInfo<LoadCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
