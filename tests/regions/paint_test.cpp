// Painting: every pixel in its region's triple, the last pixel of a 2 x 2 block sets its chroma,
// and labels without a colour show the reduced frame.
#include <gtest/gtest.h>

#include <vector>

#include "stylizeTamro/regions.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

// A w x h painting job: regionColor holds exactly regionCount triples, paintedFrame its full
// w * h * 3 bytes, of which only the NV21 part may be written.
struct Painter {
  int w, h;
  std::vector<int32_t> labels;
  std::vector<uint8_t> triples, small, painted;
  StylizationModel style{};
  SegmentationModel seg{};

  Painter(int width, int height, std::vector<int32_t> l, std::vector<uint8_t> t)
      : w(width),
        h(height),
        labels(std::move(l)),
        triples(std::move(t)),
        small(width * height * 3 / 2),
        painted(width * height * 3, kUntouched) {
    for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(3 + i * 11);
    style.smallWidth = w;
    style.smallHeight = h;
    style.smallFrame = small.data();
    style.paintedFrame = painted.data();
    seg.width = w;
    seg.height = h;
    seg.labels = labels.data();
    seg.regionColor = triples.empty() ? nullptr : triples.data();
    seg.regionCount = static_cast<int32_t>(triples.size() / 3);
  }
  void paint() {
    CS_LoadMeanColorData(&style, &seg);
    for (size_t i = w * h * 3 / 2; i < painted.size(); ++i) {
      ASSERT_EQ(painted[i], kUntouched) << "byte " << i << " past the NV21 part";
    }
  }
  std::vector<uint8_t> nv21() const { return {painted.begin(), painted.begin() + w * h * 3 / 2}; }
};

struct PaintCase {
  const char* name;
  int w, h;
  std::vector<int32_t> labels;
  std::vector<uint8_t> triples;
  std::vector<uint8_t> nv21;
};

class Paint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(Paint, LastPixelOfABlockSetsItsChroma) {
  const PaintCase& c = GetParam();
  Painter p(c.w, c.h, c.labels, c.triples);
  p.paint();
  EXPECT_EQ(p.nv21(), c.nv21);
}

const std::vector<uint8_t> kTwoRegions = {100, 110, 120, 200, 210, 220};

INSTANTIATE_TEST_SUITE_P(
    Regions, Paint,
    ::testing::Values(
        PaintCase{"BottomRightIsRegion2",
                  2,
                  2,
                  {1, 1, 1, 2},
                  kTwoRegions,
                  {100, 100, 100, 200, 210, 220}},
        PaintCase{
            "TopLeftIsRegion2", 2, 2, {2, 1, 1, 1}, kTwoRegions, {200, 100, 100, 100, 110, 120}},
        // Two blocks: the pair at offset 10 belongs to columns 2 and 3.
        PaintCase{"TwoBlocks",
                  4,
                  2,
                  {1, 1, 2, 2, 1, 1, 2, 2},
                  kTwoRegions,
                  {100, 100, 200, 200, 100, 100, 200, 200, 110, 120, 210, 220}},
        PaintCase{"FourRows",
                  2,
                  4,
                  {1, 2, 2, 2, 2, 2, 2, 1},
                  kTwoRegions,
                  {100, 200, 200, 200, 200, 200, 200, 100, 210, 220, 110, 120}}),
    [](const ::testing::TestParamInfo<PaintCase>& p) { return std::string(p.param.name); });

TEST(PaintNoRegion, ShowsTheReducedFrameUnchanged) {
  Painter p(4, 4, std::vector<int32_t>(16, 0), {});
  p.paint();
  EXPECT_EQ(p.nv21(), p.small);
}

// A label above regionCount (or below 1) is never looked up: such a pixel shows the reduced frame,
// its luma and, as the block's last writer, its pair.
TEST(PaintNoRegion, LabelsWithoutAColourShowTheReducedFrame) {
  Painter p(4, 2, {1, 3, 0, 2, 1, 1, -5, 7}, kTwoRegions);
  p.paint();
  const std::vector<uint8_t>& s = p.small;
  const std::vector<uint8_t> want = {100,  s[1], s[2], 200, 100,   100,
                                     s[6], s[7], 110,  120, s[10], s[11]};
  EXPECT_EQ(p.nv21(), want);
  Painter q(2, 2, {1, 1, 1, 2}, kTwoRegions);
  q.seg.regionCount = 1;  // label 2 lies beyond the count: its colour is not read
  q.paint();
  EXPECT_EQ(q.nv21(), (std::vector<uint8_t>{100, 100, 100, q.small[3], q.small[4], q.small[5]}));
}

}  // namespace
