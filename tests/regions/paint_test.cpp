// Painting: every pixel in its region's triple, the last pixel of a 2 x 2 block sets its chroma,
// and labels without a colour show the reduced frame.
#include <gtest/gtest.h>

#include <random>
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

// Wide frames of long runs, stray labels and single odd pixels, against painting pixel by pixel
// in raster order (each pixel writes its luma and its block's pair).
TEST(PaintRuns, MatchesPixelByPixelPainting) {
  std::mt19937 rng(7);
  for (const int w : {2, 14, 16, 18, 30, 32, 34, 48, 66}) {
    for (const int h : {2, 4, 6}) {
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<uint8_t> triples(3 * 5);
        for (uint8_t& b : triples) b = static_cast<uint8_t>(rng());
        // Runs of one label (-1, 0 and 6 have no colour), now and then a single other pixel.
        std::vector<int32_t> labels(static_cast<size_t>(w) * h);
        int32_t label = 1;
        for (size_t i = 0; i < labels.size(); ++i) {
          if (rng() % (trial % 2 ? 40 : 6) == 0) label = static_cast<int32_t>(rng() % 8) - 1;
          labels[i] = rng() % 50 == 0 ? static_cast<int32_t>(rng() % 8) - 1 : label;
        }
        Painter p(w, h, labels, triples);
        p.paint();
        std::vector<uint8_t> want(p.small.size());
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const int pos = w * h + (y >> 1) * w + (x & ~1);
            const int32_t l = labels[i];
            const bool coloured = l >= 1 && l <= 5;
            want[i] = coloured ? triples[3 * (l - 1)] : p.small[i];
            want[pos] = coloured ? triples[3 * (l - 1) + 1] : p.small[pos];
            want[pos + 1] = coloured ? triples[3 * (l - 1) + 2] : p.small[pos + 1];
          }
        }
        ASSERT_EQ(p.nv21(), want) << w << " x " << h << " trial " << trial;
      }
    }
  }
}

}  // namespace
