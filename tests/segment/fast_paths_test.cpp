// The segmentation's inner loops against the plain rules they replace: the offer heap against the
// exported PQ, the ball mask against marking every fitted ball square by square.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "segment/queues.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"

namespace {

// Many equal keys, insertions interleaved with extractions, and enough items to grow both queues.
TEST(OfferHeap, ExtractsInTheOrderOfTheExportedHeap) {
  for (const uint32_t key_range : {1u, 3u, 50u, 100000u}) {
    PQ* exported = create_PQ(0);
    PQ* inline_heap = create_PQ(0);
    std::mt19937 rng(key_range);
    std::vector<PQItem> want, got;
    for (int32_t step = 0; step < 20000; ++step) {
      if (exported->heapSize == 0 || rng() % 3 != 0) {
        const PQItem item{step, static_cast<int32_t>(rng() % 640), static_cast<int32_t>(rng() % 360),
                          static_cast<int32_t>(rng() % key_range)};
        insert_PQ(exported, &item);
        sty::segment::push_offer(inline_heap, item);
      } else {
        want.push_back(*extract_PQ(exported));
        got.push_back(sty::segment::pop_offer(inline_heap));
        ASSERT_EQ(got.back().label, want.back().label) << "key range " << key_range << " step " << step;
      }
      ASSERT_EQ(inline_heap->heapSize, exported->heapSize);
    }
    while (exported->heapSize > 0) {
      const PQItem a = *extract_PQ(exported);
      const PQItem b = sty::segment::pop_offer(inline_heap);
      ASSERT_EQ(b.label, a.label);
      ASSERT_EQ(b.key, a.key);
      ASSERT_EQ(b.x, a.x);
      ASSERT_EQ(b.y, a.y);
    }
    EXPECT_EQ(inline_heap->elementCount, exported->elementCount);
    EXPECT_EQ(inline_heap->capacity, exported->capacity);
    destroy_PQ(exported);
    destroy_PQ(inline_heap);
  }
}

struct FillCase {
  const char* name;
  int32_t w, h;
  int32_t radius;
  uint32_t edge_one_in;  // 0: no edges
  uint32_t label_one_in;
};

class BallMask : public testing::TestWithParam<FillCase> {};

// Every clear test window marks its whole ball, one square at a time.
std::vector<uint8_t> marked_square_by_square(const SegmentationModel& seg, int32_t r) {
  const int32_t w = seg.width, h = seg.height;
  std::vector<uint8_t> ball(static_cast<size_t>(w) * h, 0);
  if (2 * r >= h || 2 * r >= w) return ball;
  const auto blocked = [&](int32_t x, int32_t y) { return seg.blockMask[y * w + x] != 0; };
  for (int32_t j = 0; j + 2 * r < h; ++j) {
    for (int32_t x = r; x + r < w; ++x) {
      bool clear = true;
      for (int32_t y = j + 1; y <= j + 2 * r && clear; ++y)
        for (int32_t c = x - r + 1; c <= x + r && clear; ++c) clear = !blocked(c, y);
      if (!clear) continue;
      for (int32_t y = j; y <= j + 2 * r; ++y)
        for (int32_t c = x - r; c <= x + r; ++c) ball[y * w + c] = 1;
    }
  }
  return ball;
}

TEST_P(BallMask, EqualsMarkingEveryBall) {
  const FillCase& c = GetParam();
  sty::test::SegmentModel m(c.w, c.h);
  std::mt19937 rng(static_cast<uint32_t>(c.w * 31 + c.radius));
  for (int32_t y = 0; y < c.h; ++y) {
    for (int32_t x = 0; x < c.w; ++x) {
      if (c.edge_one_in && rng() % c.edge_one_in == 0) m.edge(x, y) = 255;
      if (c.label_one_in && rng() % c.label_one_in == 0) m.label(x, y) = 1;
    }
  }
  m.seg.regions[1] = RegionColorModel{{0, 0, 0}, {100, 128, 128}, 1};
  m.seg.regionCount = 1;
  CS_SegmentFillball(&m.seg, c.radius);
  const std::vector<uint8_t> ball(m.seg.ballMask, m.seg.ballMask + c.w * c.h);
  EXPECT_EQ(ball, marked_square_by_square(m.seg, c.radius));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BallMask,
    testing::Values(FillCase{"Empty9x9Radius4", 9, 9, 4, 0, 0},
                    FillCase{"SparseEdgesRadius4", 67, 45, 4, 40, 0},
                    FillCase{"DenseEdgesRadius1", 53, 31, 1, 4, 0},
                    FillCase{"EdgesAndLabelsRadius2", 40, 37, 2, 30, 25},
                    FillCase{"Radius0", 17, 9, 0, 3, 5},
                    FillCase{"Radius3OddSides", 33, 21, 3, 60, 80},
                    FillCase{"LargeRadius", 100, 90, 20, 400, 0},
                    FillCase{"TooLargeRadius", 16, 8, 4, 0, 0}),
    [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

}  // namespace
