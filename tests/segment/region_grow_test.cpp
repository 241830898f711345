// Region growing: the Lab distance, offers and their tie-breaks, the running fixed-point mean.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "segment_model.h"
#include "stylizeTamro/segment.h"

namespace {

using sty::test::Lab;
using sty::test::SegmentModel;

constexpr int32_t kUnoffered = 252645135;  // every byte 0x0F

struct DistanceCase {
  const char* name;
  int32_t L, a, b;
  Lab pixel;
  int32_t expected;
};

class DistanceLab : public testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceLab, WeighsLightnessAnEighth) {
  const DistanceCase& c = GetParam();
  const uint8_t pixel[3] = {c.pixel.L, c.pixel.a, c.pixel.b};
  EXPECT_EQ(CS_DistanceLab(c.L, c.a, c.b, pixel), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistanceLab,
    testing::Values(
        DistanceCase{"Mixed", 100, 128, 128, {110, 130, 125}, 25},
        DistanceCase{"LightnessThreeIsOne", 100, 128, 128, {103, 128, 128}, 1},
        DistanceCase{"Largest", 0, 0, 0, {255, 255, 255}, 138178},
        DistanceCase{"Lightness26Is84", 100, 128, 128, {126, 128, 128}, 84},
        DistanceCase{"Lightness27Is91", 100, 128, 128, {127, 128, 128}, 91},
        DistanceCase{"MeanFarOutOfRangeCountsAsNegative", INT32_MIN, 0, 0, {255, 0, 0}, INT32_MIN}),
    [](const testing::TestParamInfo<DistanceCase>& p) { return std::string(p.param.name); });

// 3 x 3 frame: the one interior pixel and its four neighbours on the border, each its own
// one-pixel region (labels 1 right, 2 below, 3 left, 4 above) whose a differs from the centre's
// by da (distance da^2), or unlabelled where da < 0.
struct SeedCase {
  const char* name;
  bool first_pass;
  int32_t threshold;
  int da[4];
  bool centre_is_edge;
  int32_t label;  // of the centre afterwards
  int32_t best;   // its bestDistance afterwards
};

class Seeding : public testing::TestWithParam<SeedCase> {};

TEST_P(Seeding, ClosestNeighbourFirstInOrderAmongEquals) {
  const SeedCase& c = GetParam();
  SegmentModel m(3, 3);
  const int nx[4] = {2, 1, 0, 1}, ny[4] = {1, 2, 1, 0};
  bool all_labelled = true;
  for (int k = 0; k < 4; ++k) {
    if (c.da[k] < 0) {
      all_labelled = false;
      continue;
    }
    m.set_lab(nx[k], ny[k], {100, static_cast<uint8_t>(128 + c.da[k]), 128});
    m.label(nx[k], ny[k]) = k + 1;
    m.rebuild_region(k + 1);
  }
  if (c.centre_is_edge) m.edge(1, 1) = 255;
  if (c.first_pass) {
    CS_GrowByColor(&m.seg, c.threshold);
  } else {
    std::memset(m.seg.bestDistance, 0x0F, 9 * sizeof(int32_t));
    CS_GrowByColorFinal(&m.seg);
  }
  EXPECT_EQ(m.label(1, 1), c.label);
  EXPECT_EQ(m.seg.bestDistance[4], c.best);
  // One seed per pixel at most; with every neighbour labelled nothing else is ever offered.
  if (all_labelled) {
    EXPECT_EQ(m.seg.heap->elementCount, c.label != 0 ? 1 : 0);
  }
  EXPECT_EQ(m.seg.heap->heapSize, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Seeding,
    testing::Values(
        SeedCase{"EqualOffersRightWins", false, 0, {3, 3, 3, 3}, false, 1, 9},
        SeedCase{"ThenBelow", false, 0, {-1, 3, 3, 3}, false, 2, 9},
        SeedCase{"ThenLeft", false, 0, {-1, -1, 3, 3}, false, 3, 9},
        SeedCase{"ThenAbove", false, 0, {-1, -1, -1, 3}, false, 4, 9},
        SeedCase{"ClosestWinsWhateverItsPlace", false, 0, {5, 4, 2, 3}, false, 3, 4},
        SeedCase{"FinalPassHasNoThreshold", false, 0, {127, 127, 127, 127}, true, 1, 16129},
        SeedCase{"FirstPassTakesBelowThreshold", true, 10, {3, 4, 4, 4}, false, 1, 9},
        SeedCase{"FirstPassRejectsAtThreshold", true, 9, {3, 3, 3, 3}, false, 0, kUnoffered},
        SeedCase{"FirstPassSkipsEdgePixels", true, 90, {0, 0, 0, 0}, true, 0, kUnoffered}),
    [](const testing::TestParamInfo<SeedCase>& p) { return std::string(p.param.name); });

TEST(GrowByColor, OnePixelRegionFillsFrameThenFinalPassOnlyTheInterior) {
  for (bool first_pass : {true, false}) {
    SCOPED_TRACE(first_pass ? "first pass" : "final pass");
    SegmentModel m(6, 5);
    m.label(2, 2) = 1;
    m.rebuild_region(1);
    if (first_pass) {
      CS_GrowByColor(&m.seg, 90);
      EXPECT_EQ(m.label_picture(), std::vector<std::string>(5, "111111"));
    } else {
      std::memset(m.seg.bestDistance, 0x0F, 30 * sizeof(int32_t));
      CS_GrowByColorFinal(&m.seg);
      EXPECT_EQ(m.label_picture(),
                (std::vector<std::string>{"......", ".1111.", ".1111.", ".1111.", "......"}));
    }
    EXPECT_EQ(m.seg.regions[1].pixelCount, first_pass ? 30 : 12);
  }
}

TEST(GrowByColor, EdgesStopTheFirstPassNotTheFinalOne) {
  SegmentModel m(7, 4);
  m.edge_columns(3, 3);
  m.label(1, 1) = 1;
  m.rebuild_region(1);
  CS_GrowByColor(&m.seg, 90);
  EXPECT_EQ(m.label_picture(),
            (std::vector<std::string>{"111....", "111....", "111....", "111...."}));
  CS_GrowByColorFinal(&m.seg);
  EXPECT_EQ(m.label_picture(),
            (std::vector<std::string>{"111....", "111111.", "111111.", "111...."}));
}

struct ThresholdCase {
  const char* name;
  uint8_t lightness;  // of the pixel next to a one-pixel region of L = 100
  int32_t label;
  int32_t best;
};

class GrowThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(GrowThreshold, AcceptsOnlyBelowThreshold) {
  const ThresholdCase& c = GetParam();
  SegmentModel m(4, 3);
  m.fill_lab({255, 128, 128});  // far from the region everywhere else
  m.set_lab(1, 1, {100, 128, 128});
  m.set_lab(2, 1, {c.lightness, 128, 128});
  m.label(1, 1) = 1;
  m.rebuild_region(1);
  CS_GrowByColor(&m.seg, 90);
  EXPECT_EQ(m.label(2, 1), c.label);
  EXPECT_EQ(m.seg.bestDistance[m.index(2, 1)], c.best);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowThreshold,
                         testing::Values(ThresholdCase{"Distance84Accepted", 126, 1, 84},
                                         ThresholdCase{"Distance91Rejected", 127, 0, kUnoffered}),
                         [](const testing::TestParamInfo<ThresholdCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(GrowByColor, EveryOfferUsesTheMeanOfThePixelsAddedSoFar) {
  // 100, then 126 (distance 84) moves the mean to 113, which brings 138 within 78 < 90; measured
  // from the seed's 100 it would be 180.
  SegmentModel m(6, 3);
  m.fill_lab({255, 128, 128});
  m.set_lab(1, 1, {100, 128, 128});
  m.set_lab(2, 1, {126, 128, 128});
  m.set_lab(3, 1, {138, 128, 128});
  m.label(1, 1) = 1;
  m.rebuild_region(1);
  CS_GrowByColor(&m.seg, 90);
  EXPECT_EQ(m.label(3, 1), 1);
  EXPECT_EQ(m.seg.bestDistance[m.index(3, 1)], 78);
  EXPECT_EQ(m.label(4, 1), 0);
}

TEST(GrowByColor, FixedPointMeanFallsBelowTheTrueMean) {
  // Three pixels of a = 255 have the mean 254, so a fourth one is at distance 1, not 0 (L and b are
  // 0, which every mean gives exactly).
  SegmentModel m(6, 3);
  for (int x = 1; x <= 4; ++x) m.set_lab(x, 1, {0, 255, 0});
  for (int x = 1; x <= 3; ++x) m.label(x, 1) = 1;
  m.rebuild_region(1);
  std::memset(m.seg.bestDistance, 0x0F, 18 * sizeof(int32_t));
  CS_GrowByColorFinal(&m.seg);
  EXPECT_EQ(m.label(4, 1), 1);
  EXPECT_EQ(m.seg.bestDistance[m.index(4, 1)], 1);
}

struct RivalCase {
  const char* name;
  Lab right_region;  // the second region's colour
  int32_t label;     // of the contested pixel
  int32_t best;
  int32_t items;  // offers stored in the pass
};

class RivalOffers : public testing::TestWithParam<RivalCase> {};

// Interior row A . p . B: region 1 (A) reaches p first with 40; region 2 (B) then offers 40, which
// is not closer and is dropped, or 39, which is queued beside the first offer and wins.
TEST_P(RivalOffers, OnlyStrictlyCloserOffersAreQueued) {
  const RivalCase& c = GetParam();
  SegmentModel m(7, 3);
  m.set_lab(1, 1, {100, 100, 128});
  m.set_lab(2, 1, {100, 100, 128});
  m.set_lab(3, 1, {100, 106, 130});
  m.set_lab(4, 1, c.right_region);
  m.set_lab(5, 1, c.right_region);
  m.label(1, 1) = 1;
  m.label(5, 1) = 2;
  m.rebuild_region(1);
  m.rebuild_region(2);
  std::memset(m.seg.bestDistance, 0x0F, 21 * sizeof(int32_t));
  CS_GrowByColorFinal(&m.seg);
  EXPECT_EQ(m.label_picture()[1], std::string(".11") + static_cast<char>('0' + c.label) + "22.");
  EXPECT_EQ(m.seg.bestDistance[m.index(3, 1)], c.best);
  EXPECT_EQ(m.seg.heap->elementCount, c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RivalOffers,
    testing::Values(RivalCase{"EqualOfferKeepsTheFirst", {100, 112, 128}, 1, 40, 3},
                    RivalCase{"CloserOfferWins", {105, 112, 130}, 2, 39, 4}),
    [](const testing::TestParamInfo<RivalCase>& p) { return std::string(p.param.name); });

TEST(GrowByColor, LowFramesOnlyFillBestDistanceAndEmptyTheHeap) {
  SegmentModel m(5, 2);
  m.label(1, 0) = 1;
  m.rebuild_region(1);
  const PQItem stale{1, 0, 0, 5};
  insert_PQ(m.seg.heap, &stale);
  CS_GrowByColor(&m.seg, 90);
  EXPECT_EQ(m.seg.heap->heapSize, 0);
  EXPECT_EQ(m.seg.heap->elementCount, 0);
  EXPECT_EQ(std::vector<int32_t>(m.seg.bestDistance, m.seg.bestDistance + 10),
            std::vector<int32_t>(10, kUnoffered));
  EXPECT_EQ(m.label_picture(), (std::vector<std::string>{".1...", "....."}));
}

}  // namespace
