// Trapped-ball fill: the blocking mask, window versus ball, walls, numbering and the label
// capacity.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "segment/label_capacity.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"

namespace {

using sty::test::SegmentModel;

TEST(IntegralData, InclusiveSumsRowByRow) {
  const uint8_t mask[6] = {1, 0, 1, 0, 1, 1};
  uint32_t table[6] = {};
  CS_ComputeIntegralData(table, mask, 3, 2);
  EXPECT_EQ(std::vector<uint32_t>(table, table + 6), (std::vector<uint32_t>{1, 1, 2, 1, 2, 4}));
}

struct FillCase {
  const char* name;
  int w, h, radius;
  void (*setup)(SegmentModel& m);
  int32_t count_before;
  std::vector<std::string> balls;   // '1' = covered by a ball
  std::vector<std::string> labels;  // '.' = unlabelled
  int32_t count_after;
};

class Fillball : public testing::TestWithParam<FillCase> {};

TEST_P(Fillball, CoversAndLabelsAsWorkedOut) {
  const FillCase& c = GetParam();
  SegmentModel m(c.w, c.h);
  c.setup(m);
  m.seg.regionCount = c.count_before;
  CS_SegmentFillball(&m.seg, c.radius);
  EXPECT_EQ(m.ball_picture(), c.balls);
  EXPECT_EQ(m.label_picture(), c.labels);
  EXPECT_EQ(m.seg.regionCount, c.count_after);
}

void no_edges(SegmentModel&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fillball,
    testing::Values(
        // Radius 4: window columns x - 3 ... x + 4; the ball at x = 5 clears the edge column 1 with
        // its window yet covers it with its extra left column.
        FillCase{"Radius4BallReachesOneColumnLeftOfItsWindow", 10, 9, 4,
                 [](SegmentModel& m) { m.edge_columns(1, 1); }, 0,
                 std::vector<std::string>(9, ".111111111"),
                 std::vector<std::string>(9, ".111111111"), 1},
        FillCase{"Radius4BallReachesOneRowAboveItsWindow",
                 9,
                 10,
                 4,
                 [](SegmentModel& m) {
                   for (int x = 0; x < 9; ++x) m.edge(x, 1) = 255;
                 },
                 0,
                 {".........", "111111111", "111111111", "111111111", "111111111", "111111111",
                  "111111111", "111111111", "111111111", "111111111"},
                 {".........", "111111111", "111111111", "111111111", "111111111", "111111111",
                  "111111111", "111111111", "111111111", "111111111"},
                 1},
        FillCase{"Radius4Frame9x9IsOneBallBordersIncluded", 9, 9, 4, no_edges, 0,
                 std::vector<std::string>(9, "111111111"), std::vector<std::string>(9, "111111111"),
                 1},
        FillCase{"Radius4FitsNoBallInHeight8", 12, 8, 4, no_edges, 0,
                 std::vector<std::string>(8, "............"),
                 std::vector<std::string>(8, "............"), 0},
        FillCase{"NegativeRadiusFitsNoBall", 6, 5, -1, no_edges, 0,
                 std::vector<std::string>(5, "......"), std::vector<std::string>(5, "......"), 0},
        // Radius 1: window 2 x 2 (columns x, x + 1, rows j + 1, j + 2), ball 3 x 3. Only the
        // windows holding the edge (1, 1) fail: the top-left ball; the others still cover the edge.
        FillCase{"Radius1WindowIs2x2BallIs3x3",
                 4,
                 4,
                 1,
                 [](SegmentModel& m) { m.edge(1, 1) = 255; },
                 0,
                 {".111", "1111", "1111", "1111"},
                 {".111", "1111", "1111", "1111"},
                 1},
        FillCase{"Radius1OnePixelWallDoesNotSeparate", 7, 5, 1,
                 [](SegmentModel& m) { m.edge_columns(3, 3); }, 0,
                 std::vector<std::string>(5, "1111111"), std::vector<std::string>(5, "1111111"), 1},
        FillCase{
            "Radius1TwoPixelWallSeparates", 8, 5, 1, [](SegmentModel& m) { m.edge_columns(3, 4); },
            0, std::vector<std::string>(5, "111.1111"), std::vector<std::string>(5, "111.2222"), 2},
        FillCase{"Radius1SingleEdgePixelJoinsTheRegion", 6, 6, 1,
                 [](SegmentModel& m) { m.edge(3, 3) = 255; }, 0,
                 std::vector<std::string>(6, "111111"), std::vector<std::string>(6, "111111"), 1},
        FillCase{"NumbersOnFromRegionCountInRasterOrder", 8, 5, 1,
                 [](SegmentModel& m) { m.edge_columns(3, 4); }, 5,
                 std::vector<std::string>(5, "111.1111"), std::vector<std::string>(5, "666.7777"),
                 7},
        // A labelled line blocks itself and the column to its right: unlike a one-pixel edge wall
        // it separates, and it keeps its label (9); the new regions are 10 and 11.
        FillCase{"LabelledLineBlocksItsRightNeighbourToo", 8, 5, 1,
                 [](SegmentModel& m) {
                   for (int y = 0; y < 5; ++y) m.label(3, y) = 9;
                 },
                 9, std::vector<std::string>(5, "111.1111"),
                 std::vector<std::string>(5, ":::9;;;;"), 11}),
    [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

TEST(Fillball, BlockingMaskLooksLeftAndUpOnlyAndNeverAtTheBorder) {
  SegmentModel m(6, 6);
  m.label(2, 2) = 1;
  m.label(0, 3) = 1;   // on the border: blocks its right neighbour only
  m.edge(5, 2) = 255;  // border edges never block
  m.edge(4, 4) = 255;
  m.seg.regionCount = 1;
  CS_SegmentFillball(&m.seg, 4);  // 2r > 6: no ball, labels stay
  std::vector<int32_t> block(m.seg.blockMask, m.seg.blockMask + 36);
  EXPECT_EQ(SegmentModel::picture(block.data(), 6, 6),
            (std::vector<std::string>{"......", "......", "..11..", ".11...", "....1.", "......"}));
  EXPECT_EQ(m.seg.regionCount, 1);
}

TEST(Fillball, SecondRadiusSeesTheRegionsOfTheFirst) {
  SegmentModel m(9, 9);
  CS_SegmentFillball(&m.seg, 4);
  CS_SegmentFillball(&m.seg, 1);
  EXPECT_EQ(m.seg.regionCount, 1);
  EXPECT_EQ(m.label_picture(), std::vector<std::string>(9, "111111111"));
  // The record holds the Lab sums of exactly the region's pixels.
  EXPECT_EQ(m.seg.regions[1].pixelCount, 81);
  EXPECT_EQ(m.seg.regions[1].labSum[0], 81 * 100);
}

// A caller may bring any regionCount; labels stop at the capacity of the label-indexed arrays
// (2P), and what a stopped fill leaves unlabelled goes to the final growing pass.
class FillCapacity : public testing::Test {
 protected:
  static constexpr int kW = 8, kH = 5;
  FillCapacity() : m(kW, kH) { m.edge_columns(3, 4); }  // two areas for radius 1
  SegmentModel m;
  const int32_t capacity = static_cast<int32_t>(sty::label_capacity(kW, kH));
};

TEST_F(FillCapacity, LastLabelIsTheCapacityThenTheFillStops) {
  m.seg.regionCount = capacity - 1;
  CS_SegmentFillball(&m.seg, 1);
  EXPECT_EQ(m.seg.regionCount, capacity);
  EXPECT_EQ(m.label(0, 0), capacity);
  EXPECT_EQ(m.label(2, 4), capacity);
  EXPECT_EQ(m.seg.regions[capacity].pixelCount, 3 * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 3; x < kW; ++x) EXPECT_EQ(m.label(x, y), 0) << x << "," << y;
}

TEST_F(FillCapacity, CountAtOrBeyondCapacityOrNegativeCreatesNothing) {
  for (int32_t count : {capacity, capacity + 1, INT32_MAX, -1, INT32_MIN}) {
    m.seg.regionCount = count;
    CS_SegmentFillball(&m.seg, 1);
    EXPECT_EQ(m.seg.regionCount, count);
    EXPECT_EQ(m.labels(), std::vector<int32_t>(kW * kH, 0)) << count;
  }
}

TEST_F(FillCapacity, DriverLetsTheFinalPassLabelWhatTheStoppedFillLeft) {
  m.seg.regionCount = capacity - 1;
  CS_TrappedBallSegment(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 1);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(kW * kH, 1));

  m.edge_columns(3, 4);
  std::memset(m.seg.labels, 0, sizeof(int32_t) * kW * kH);
  m.seg.regionCount = INT32_MAX;
  CS_TrappedBallSegment(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 0);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(kW * kH, 0));
}

}  // namespace
