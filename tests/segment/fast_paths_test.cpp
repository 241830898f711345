// The segmentation's inner loops against the plain rules they replace: the offer heap against the
// exported PQ, the ball mask against marking every fitted ball square by square (and in bands
// against the whole frame's), the run-wise renumbering and the fill's labelling against their
// pixel-by-pixel forms.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/workers.h"
#include "segment/ball_flood.h"
#include "segment/lab_records.h"
#include "segment/queues.h"
#include "segment/region_grow.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"

namespace {

// Many equal keys, insertions interleaved with extractions, and enough items to grow the heap.
TEST(OfferHeap, ExtractsInTheOrderOfTheExportedHeap) {
  // A range of 1 makes every key 0, so the order rests entirely on how equal keys are resolved;
  // the wider ranges mix ties with keys that differ.
  for (const uint32_t key_range : {1u, 3u, 50u, 138179u}) {
    PQ* exported = create_PQ(0);
    sty::segment::OfferHeap heap;
    std::mt19937 rng(key_range);
    int32_t most_waiting = 0;
    // Two steps in three insert and one extracts, so the heaps gain about one item every three
    // steps and end with some 6,600 waiting, which leaves the loop below plenty to drain.
    for (int32_t step = 0; step < 20000; ++step) {
      if (exported->heapSize == 0 || rng() % 3 != 0) {
        // The payload carries the insertion number, high bits set to show they never decide.
        const PQItem item{step, 0, 0, static_cast<int32_t>(rng() % key_range)};
        insert_PQ(exported, &item);
        // The step number stays below 20000 and never reaches the two top bits set here, so
        // masking with 0x3FFFFFFF when the offer comes back recovers it exactly.
        sty::segment::push_offer(
            &heap, sty::segment::make_offer(item.key, static_cast<uint32_t>(step) | 0xC0000000u));
      } else {
        // The label is the insertion number, so comparing it as well as the key pins down which of
        // several equal keys leaves first.
        const PQItem want = *extract_PQ(exported);
        const uint64_t got = sty::segment::pop_offer(&heap);
        ASSERT_EQ(sty::segment::offer_payload(got) & 0x3FFFFFFFu, static_cast<uint32_t>(want.label))
            << "key range " << key_range << " step " << step;
        ASSERT_EQ(sty::segment::offer_key(got), want.key);
      }
      ASSERT_EQ(heap.size, exported->heapSize);
      most_waiting = std::max(most_waiting, heap.size);
    }
    // The sizes were equal after every step, so draining by the exported heap's size empties both,
    // and the tail of the order is checked too.
    while (exported->heapSize > 0) {
      const PQItem want = *extract_PQ(exported);
      const uint64_t got = sty::segment::pop_offer(&heap);
      ASSERT_EQ(sty::segment::offer_payload(got) & 0x3FFFFFFFu, static_cast<uint32_t>(want.label));
      ASSERT_EQ(sty::segment::offer_key(got), want.key);
    }
    // The store holds what waits at once, not every offer made.
    EXPECT_FALSE(heap.out_of_memory);
    // The bound follows the peak: with 6,600 waiting at most, the capacity must stay under 13,200.
    // The 4096 keeps the bound from dropping below 8192 when few items wait.
    EXPECT_LT(heap.capacity, 2 * std::max(most_waiting, 4096));
    EXPECT_GT(exported->capacity, heap.capacity);
    destroy_PQ(exported);
    sty::segment::release_offers(&heap);
  }
}

// Every count up to 2^21 (all the quotients above 0 and a margin), then steps across the float
// range edges and on to the largest count.
TEST(GrowingMeanScale, EqualsTheIntegerDivision) {
  for (int32_t n = 1; n <= (1 << 21); ++n) {
    ASSERT_EQ(sty::segment::growing_mean_scale(n), (1 << 20) / n) << n;
  }
  // The counter is 64 bits wide so that the last step can pass INT32_MAX and end the loop instead
  // of overflowing. Each step adds about a seventh, which covers the range in some fifty values;
  // the cast is exact because the condition has already held.
  for (int64_t n = (1 << 21); n <= INT32_MAX; n += n / 7 + 1) {
    ASSERT_EQ(sty::segment::growing_mean_scale(static_cast<int32_t>(n)), 0) << n;
  }
  // The growing steps can jump over the largest count, so it is checked by itself.
  EXPECT_EQ(sty::segment::growing_mean_scale(INT32_MAX), 0);
  // A negative count must truncate toward zero as C++ division does: 1048576 / -3 is -349525.
  EXPECT_EQ(sty::segment::growing_mean_scale(-3), (1 << 20) / -3);
}

// Both growing passes written plainly on the exported PQ: a slot per offer, one division per mean.
struct PlainGrowth {
  int32_t w, h;
  // In labels, 0 means not yet labelled. An entry of best is the smallest distance accepted for
  // that pixel so far, and it carries over from the first pass to the final one.
  std::vector<int32_t> labels, best;
  // Indexed by label and updated as pixels join, so the means drift while a pass runs.
  std::vector<RegionColorModel> regions;
  // Borrowed from the model, as is edges: three bytes per pixel, only read here, and the model has
  // to outlive this struct.
  const uint8_t* lab;
  const uint8_t* edges;
  // Counts insertions since the test last set it to 0, for comparison with the exported heap's own
  // count.
  int32_t pushes = 0;

  // Distance from the region's present mean to pixel i. The mean is fixed point and rounds down: a
  // sum of 300 over 3 pixels gives scale 349525, and 300 * 349525 >> 20 is 99, not 100. Code
  // compared with this must round the same way. The count must not be 0; with byte values the
  // product stays within 255 * 2^20, which fits 32 bits.
  int32_t offer(int32_t label, int32_t i) const {
    const RegionColorModel& r = regions[label];
    const int32_t scale = (1 << 20) / r.pixelCount;
    return CS_DistanceLab((r.labSum[0] * scale) >> 20, (r.labSum[1] * scale) >> 20,
                          (r.labSum[2] * scale) >> 20, lab + 3 * i);
  }
  // Seeds the heap with one offer per free interior pixel that touches a region, then takes offers
  // out in heap order until none is left. The first pass avoids edge pixels and takes only
  // distances below the threshold; the final pass ignores both limits.
  void pass(bool first, int32_t threshold) {
    PQ* pq = create_PQ(0);
    // Has a side effect: an accepted distance becomes the new best. Only a strictly smaller
    // distance is accepted, so on a tie the earlier offer stands. Each pixel whose best is lowered
    // also gets an offer and is labelled before the pass ends, so pixels still free for the final
    // pass hold the starting value.
    const auto accept = [&](int32_t i, int32_t d) {
      if (d >= best[i] || (first && d >= threshold)) return false;
      best[i] = d;
      return true;
    };
    const auto push = [&](PQItem item) {
      insert_PQ(pq, &item);
      ++pushes;
    };
    // Leaving out the frame's border lets the seeding read all four neighbours without a bounds
    // check.
    for (int32_t y = 1; y < h - 1; ++y) {
      for (int32_t x = 1; x < w - 1; ++x) {
        const int32_t i = y * w + x;
        if (labels[i] != 0 || (first && edges[i] != 0)) continue;
        // Label 0 marks that no neighbour has made an offer yet; such a pixel is not pushed.
        PQItem c{0, x, y, 0};
        for (int k = 0; k < 4; ++k) {
          const int32_t nl = labels[(y + dy[k]) * w + x + dx[k]];
          if (nl == 0) continue;
          const int32_t d = offer(nl, i);
          // A later neighbour replaces the candidate only when it is strictly closer, so among
          // equal distances the first direction in dx, dy wins, and a single offer is pushed for
          // the pixel.
          if (accept(i, d)) c = PQItem{nl, x, y, d};
        }
        if (c.label != 0) push(c);
      }
    }
    while (pq->heapSize > 0) {
      const PQItem o = *extract_PQ(pq);
      const int32_t i = o.y * w + o.x;
      // A better offer is pushed beside the older one rather than replacing it, so a pixel can
      // have several waiting. The first to come out labels it, and the rest are dropped here.
      if (labels[i] != 0) continue;
      labels[i] = o.label;
      // The pixel joins the sums before its neighbours are measured, so their distances already
      // include it. Swapping the two steps would change distances and with them the order of
      // growth.
      CS_AddLabColor(&regions[o.label], lab + 3 * i);
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = o.x + dx[k], ny = o.y + dy[k];
        // The first pass may label the frame's outermost pixels; the final pass stays one pixel
        // inside.
        const bool inside = first ? nx >= 0 && nx < w && ny >= 0 && ny < h
                                  : nx >= 1 && nx <= w - 2 && ny >= 1 && ny <= h - 2;
        if (!inside) continue;
        const int32_t n = ny * w + nx;
        if (labels[n] != 0 || (first && edges[n] != 0)) continue;
        // The distance is fixed when the offer is made. Later changes to the region's mean do not
        // reorder offers already waiting.
        const int32_t d = offer(o.label, n);
        if (accept(n, d)) push(PQItem{o.label, nx, ny, d});
      }
    }
    destroy_PQ(pq);
  }
};

struct GrowCase {
  const char* name;
  int32_t w, h;
  uint32_t lab_levels;    // distinct values per Lab byte: few give many equal distances
  uint32_t label_one_in;  // seed pixels
  uint32_t edge_one_in;
};

class GrowthOrder : public testing::TestWithParam<GrowCase> {};

// Four growers begin from one random frame: the plain rules, the exported functions, the offer
// heap on the caller and the offer heap in bands. After each pass all must agree on labels, best
// distances, Lab sums and counts, so a difference in tie order shows up as soon as it changes a
// pixel.
TEST_P(GrowthOrder, BothPassesEqualThePlainRulesOnTheExportedHeap) {
  const GrowCase& c = GetParam();
  sty::test::SegmentModel m(c.w, c.h);
  std::mt19937 rng(static_cast<uint32_t>(c.w * 7 + c.lab_levels));
  constexpr int32_t kRegions = 6;
  for (int32_t y = 0; y < c.h; ++y) {
    for (int32_t x = 0; x < c.w; ++x) {
      const auto level = [&] {
        return static_cast<uint8_t>(rng() % c.lab_levels * (255 / c.lab_levels));
      };
      m.set_lab(x, y, {level(), level(), level()});
      if (rng() % c.edge_one_in == 0) m.edge(x, y) = 255;
      if (rng() % c.label_one_in == 0) m.label(x, y) = 1 + static_cast<int32_t>(rng() % kRegions);
    }
  }
  for (int32_t r = 1; r <= kRegions; ++r) {
    m.rebuild_region(r);
    // A label no pixel happened to draw would leave a count of 0, which the division for the mean
    // cannot take, so its record is given one pixel's colour.
    if (m.seg.regions[r].pixelCount == 0) CS_AddLabColor(&m.seg.regions[r], m.lab_at(0, 0));
  }
  const size_t n = static_cast<size_t>(c.w) * c.h;
  // Takes its own copies of labels and records, so it must be built before any pass changes the
  // model. The starting best distance matters as well: pixels no offer reaches keep it, and the
  // whole array is compared.
  PlainGrowth plain{c.w,
                    c.h,
                    m.labels(),
                    std::vector<int32_t>(n, 252645135),
                    std::vector<RegionColorModel>(m.seg.regions, m.seg.regions + kRegions + 1),
                    m.seg.lab,
                    m.seg.edgeMask};
  // The pipeline's passes on an offer heap, on copies of the same start: seeded on the caller, and
  // seeded in bands on three threads.
  sty::test::SegmentModel packed(c.w, c.h), banded(c.w, c.h);
  // Record 0 is copied along with the six regions, so the records sit at the same indices as in
  // the source model.
  for (sty::test::SegmentModel* copy : {&packed, &banded}) {
    std::memcpy(copy->seg.labels, m.seg.labels, n * sizeof(int32_t));
    std::memcpy(copy->seg.lab, m.seg.lab, n * 3);
    std::memcpy(copy->seg.edgeMask, m.seg.edgeMask, n);
    std::memcpy(copy->seg.regions, m.seg.regions, (kRegions + 1) * sizeof(RegionColorModel));
  }
  // Each heap serves one model through both passes, so the final pass also shows that a heap
  // already used by the first one works.
  sty::segment::OfferHeap heap, banded_heap;
  sty::Workers workers;
  ASSERT_TRUE(sty::start_workers(&workers, 3));
  plain.pass(true, 90);
  CS_GrowByColor(&m.seg, 90);
  ASSERT_TRUE(sty::segment::grow_by_color(&packed.seg, &heap, 90, nullptr));
  ASSERT_TRUE(sty::segment::grow_by_color(&banded.seg, &banded_heap, 90, &workers));
  // Runs after each pass, so a mismatch is pinned to the pass that caused it. The heaps must also
  // be empty, with no offer left over for the next pass.
  const auto check = [&](const char* pass) {
    for (const sty::test::SegmentModel* got_model : {&m, &packed, &banded}) {
      SCOPED_TRACE(got_model == &m        ? "exported heap"
                   : got_model == &packed ? "offer heap"
                                          : "bands");
      const SegmentationModel& seg = got_model->seg;
      ASSERT_EQ(got_model->labels(), plain.labels) << pass;
      ASSERT_EQ(std::vector<int32_t>(seg.bestDistance, seg.bestDistance + n), plain.best) << pass;
      for (int32_t r = 1; r <= kRegions; ++r) {
        const RegionColorModel& got = seg.regions[r];
        const RegionColorModel& want = plain.regions[static_cast<size_t>(r)];
        ASSERT_EQ(got.pixelCount, want.pixelCount) << pass << " region " << r;
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(got.labSum[k], want.labSum[k]) << pass << " region " << r;
      }
    }
    EXPECT_EQ(m.seg.heap->heapSize, 0) << pass;
    EXPECT_EQ(m.seg.heap->elementCount, plain.pushes) << pass;
    EXPECT_EQ(heap.size, 0) << pass;
    EXPECT_EQ(banded_heap.size, 0) << pass;
  };
  check("first");
  // The exported heap's count is expected to cover the final pass alone, so the reference count
  // starts again from 0.
  plain.pushes = 0;
  // The threshold is read only in the first pass, so the 0 has no effect.
  plain.pass(false, 0);
  CS_GrowByColorFinal(&m.seg);
  ASSERT_TRUE(sty::segment::grow_by_color_final(&packed.seg, &heap, nullptr));
  ASSERT_TRUE(sty::segment::grow_by_color_final(&banded.seg, &banded_heap, &workers));
  check("final");
  sty::stop_workers(&workers);
  sty::segment::release_offers(&heap);
  sty::segment::release_offers(&banded_heap);
}

// With one level every Lab byte is 0, so all offers tie and only insertion order decides the
// result.
INSTANTIATE_TEST_SUITE_P(Cases, GrowthOrder,
                         testing::Values(GrowCase{"UniformFewSeeds", 64, 48, 1, 300, 1000000},
                                         GrowCase{"TwoLevelsDenseSeeds", 81, 37, 2, 20, 50},
                                         GrowCase{"FourLevelsManyEdges", 96, 64, 4, 60, 6},
                                         GrowCase{"RandomLab", 120, 90, 256, 40, 25},
                                         GrowCase{"LargeHeap", 400, 300, 3, 5000, 1000000}),
                         [](const testing::TestParamInfo<GrowCase>& p) {
                           // The string becomes part of the test's name, so gtest needs it to be
                           // unique within the suite and free of spaces and punctuation.
                           return std::string(p.param.name);
                         });

struct FillCase {
  const char* name;
  int32_t w, h;
  // A ball is a square of side 2 * radius + 1.
  int32_t radius;
  uint32_t edge_one_in;  // 0: no edges
  uint32_t label_one_in;
};

class BallMask : public testing::TestWithParam<FillCase> {};

// Every clear test window marks its whole ball, one square at a time.
std::vector<uint8_t> marked_square_by_square(const SegmentationModel& seg, int32_t r) {
  const int32_t w = seg.width, h = seg.height;
  std::vector<uint8_t> ball(static_cast<size_t>(w) * h, 0);
  // No ball fits. With radius 4 a height of 8 is too small, while 9 x 9 leaves exactly one
  // position.
  if (2 * r >= h || 2 * r >= w) return ball;
  const auto blocked = [&](int32_t x, int32_t y) { return seg.blockMask[y * w + x] != 0; };
  // Here j is the ball's top row and x its centre column.
  for (int32_t j = 0; j + 2 * r < h; ++j) {
    for (int32_t x = r; x + r < w; ++x) {
      bool clear = true;
      // The tested window is 2r by 2r, while the marked ball is 2r + 1 on a side: the ball's top
      // row and left column are not tested. Radius 1 tests 2 x 2 pixels and marks 3 x 3. With
      // radius 0 the window is empty, so every pixel is marked, blocked or not.
      for (int32_t y = j + 1; y <= j + 2 * r && clear; ++y)
        for (int32_t c = x - r + 1; c <= x + r && clear; ++c) clear = !blocked(c, y);
      if (!clear) continue;
      for (int32_t y = j; y <= j + 2 * r; ++y)
        for (int32_t c = x - r; c <= x + r; ++c) ball[y * w + c] = 1;
    }
  }
  return ball;
}

void fill_case(sty::test::SegmentModel& m, const FillCase& c) {
  // The seed depends on the case alone, so each call gives the same frame; the banded models rely
  // on that to match the first one.
  std::mt19937 rng(static_cast<uint32_t>(c.w * 31 + c.radius));
  for (int32_t y = 0; y < c.h; ++y) {
    for (int32_t x = 0; x < c.w; ++x) {
      // A rate of 0 skips the draw altogether and also keeps the remainder from dividing by zero.
      if (c.edge_one_in && rng() % c.edge_one_in == 0) m.edge(x, y) = 255;
      if (c.label_one_in && rng() % c.label_one_in == 0) m.label(x, y) = 1;
    }
  }
  // Label 1 has a valid record even if no pixel drew it, and with a region count of 1 the fill's
  // new labels start at 2.
  m.seg.regions[1] = RegionColorModel{{0, 0, 0}, {100, 128, 128}, 1};
  m.seg.regionCount = 1;
}

// On the caller, through the whole frame's summed-area table; then on 2-4 threads, in bands that
// each build a table of their own, which must give the same mask and labels.
TEST_P(BallMask, EqualsMarkingEveryBall) {
  const FillCase& c = GetParam();
  sty::test::SegmentModel m(c.w, c.h);
  fill_case(m, c);
  CS_SegmentFillball(&m.seg, c.radius);
  const std::vector<uint8_t> ball(m.seg.ballMask, m.seg.ballMask + c.w * c.h);
  // The reference reads blockMask as the call above leaves it, so it has to run afterwards.
  EXPECT_EQ(ball, marked_square_by_square(m.seg, c.radius));
  for (const int32_t threads : {2, 3, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    sty::Workers workers;
    ASSERT_TRUE(sty::start_workers(&workers, threads));
    // A fresh model for each thread count, since the fill changes labels and the region count.
    sty::test::SegmentModel banded(c.w, c.h);
    fill_case(banded, c);
    EXPECT_TRUE(sty::segment::fill_balls(&banded.seg, c.radius, nullptr, &workers));
    sty::stop_workers(&workers);
    EXPECT_EQ(std::vector<uint8_t>(banded.seg.ballMask, banded.seg.ballMask + c.w * c.h), ball);
    EXPECT_EQ(banded.labels(), m.labels());
    EXPECT_EQ(banded.seg.regionCount, m.seg.regionCount);
  }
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
                    FillCase{"TooLargeRadius", 16, 8, 4, 0, 0},
                    // Tall enough for bands: 2 to 8 of them, as few as four ball heights each.
                    FillCase{"BandsRadius4", 45, 150, 4, 50, 70},
                    FillCase{"BandsRadius1DenseEdges", 31, 97, 1, 5, 9},
                    FillCase{"TwoBandsRadius3", 26, 56, 3, 40, 0},
                    FillCase{"BandsRadius2NoEdges", 12, 161, 2, 0, 40}),
    [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

// Clean records among dirty ones, each Lab field dirty on its own: the block-wise clearing equals
// CS_InitLabmodel on every record, and the colour sums survive.
TEST(LabRecords, ClearingEqualsInitLabmodelOnEveryRecord) {
  for (const size_t count : {0, 1, 7, 8, 9, 17, 1000}) {
    // Dirtying one field at a time would expose a check for clean records that overlooks that
    // field.
    for (int dirty_field = -1; dirty_field < 4; ++dirty_field) {
      std::mt19937 rng(static_cast<uint32_t>(count * 5) + static_cast<uint32_t>(dirty_field + 1));
      std::vector<RegionColorModel> records(count + 2);  // a guard record on each side
      for (RegionColorModel& r : records) {
        // Random colour sums show whether the clearing reaches past the Lab fields.
        for (int32_t& c : r.colorSum) c = static_cast<int32_t>(rng());
        int32_t* lab_fields[4] = {&r.labSum[0], &r.labSum[1], &r.labSum[2], &r.pixelCount};
        for (int32_t* f : lab_fields) *f = 0;
        // -1: every field dirty now and then; otherwise only dirty_field, on one record in five.
        if (rng() % 5 != 0) continue;
        for (int k = 0; k < 4; ++k) {
          // Setting the lowest bit keeps the value from being 0, so the field really is dirty.
          if (dirty_field < 0 || k == dirty_field) *lab_fields[k] = static_cast<int32_t>(rng() | 1);
        }
      }
      std::vector<RegionColorModel> expected(records);
      // Records 0 and count + 1 are left as they were, so a write outside the range fails the
      // comparison. With a count of 0 nothing may change at all.
      for (size_t i = 1; i <= count; ++i) CS_InitLabmodel(&expected[i]);
      sty::segment::clear_lab_sums(records.data() + 1, count);
      for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(0, std::memcmp(&records[i], &expected[i], sizeof(RegionColorModel)))
            << "count " << count << " field " << dirty_field << " record " << i;
      }
    }
  }
}

// Labels in runs of every length, label 0 among them, old labels that equal new numbers still to
// be handed out; records start from garbage.
struct RunCase {
  const char* name;
  int32_t w, h;
  uint32_t labels;      // old labels 1 ... labels
  uint32_t run_length;  // longest run
};

class RunWise : public testing::TestWithParam<RunCase> {
 protected:
  // Seeded from the frame's size, so two models filled for the same case are identical, which the
  // renumbering test depends on. Runs are laid over the frame as one sequence and continue across
  // row ends.
  void fill_runs(sty::test::SegmentModel& m) {
    const RunCase& c = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(c.w * 7 + c.h));
    const size_t n = static_cast<size_t>(c.w) * c.h;
    for (size_t i = 0; i < n;) {
      const auto label = static_cast<int32_t>(rng() % (c.labels + 1));
      for (uint32_t k = 1 + rng() % c.run_length; k > 0 && i < n; --k) m.seg.labels[i++] = label;
    }
    for (size_t i = 0; i < 3 * n; ++i) {
      m.seg.color[i] = static_cast<uint8_t>(rng());
      m.seg.lab[i] = static_cast<uint8_t>(rng());
    }
    // Garbage in all n + 1 records reveals a record that is used without being reset, or one that
    // is written without need.
    auto* words = reinterpret_cast<uint8_t*>(m.seg.regions);
    for (size_t i = 0; i < (n + 1) * sizeof(RegionColorModel); ++i) {
      words[i] = static_cast<uint8_t>(rng());
    }
    m.seg.regionCount = static_cast<int32_t>(c.labels);
  }
};

// The renumbering one interior pixel at a time.
void reindex_pixel_by_pixel(SegmentationModel& seg, std::vector<int32_t>& table) {
  const int32_t w = seg.width, h = seg.height;
  std::fill(table.begin(), table.end(), 0);
  int32_t n = 0;
  for (int32_t y = 1; y < h - 1; ++y) {
    for (int32_t x = 1; x < w - 1; ++x) {
      int32_t& label = seg.labels[y * w + x];
      if (label == 0) continue;
      // New numbers follow first appearance in raster order: interior labels 5 5 2 5 become 1 1 2
      // 1. An entry of 0 means the old label has not been met.
      if (table[label] == 0) {
        table[label] = ++n;
        // Record n may belong to an old label not met yet. Resetting it loses nothing, because the
        // sums are built from the pixels' colours and not from old records.
        CS_Initrgbmodel(&seg.regions[n]);
      }
      label = table[label];
      CS_AddRGBColor(&seg.regions[label], seg.color + 3 * (y * w + x));
    }
  }
  seg.regionCount = n;
  // Border pixels take the label of the pixel next to them and add nothing to the colour sums.
  for (int32_t y = 0; y < h; ++y) {
    seg.labels[y * w] = seg.labels[y * w + 1];
    seg.labels[y * w + w - 1] = seg.labels[y * w + w - 2];
  }
  // Rows come after columns so that the corners are right: the top left corner copies the start of
  // row 1, which the loop above has just filled from the interior.
  for (int32_t x = 0; x < w; ++x) {
    seg.labels[x] = seg.labels[w + x];
    seg.labels[(h - 1) * w + x] = seg.labels[(h - 2) * w + x];
  }
}

TEST_P(RunWise, ReIndexEqualsPixelByPixel) {
  const RunCase& c = GetParam();
  sty::test::SegmentModel fast(c.w, c.h), plain(c.w, c.h);
  fill_runs(fast);
  fill_runs(plain);
  const size_t n = static_cast<size_t>(c.w) * c.h;
  CS_SegmentReIndex(&fast.seg);
  std::vector<int32_t> table(n + 1);
  reindex_pixel_by_pixel(plain.seg, table);
  EXPECT_EQ(fast.seg.regionCount, plain.seg.regionCount);
  EXPECT_EQ(std::vector<int32_t>(fast.seg.labels, fast.seg.labels + n),
            std::vector<int32_t>(plain.seg.labels, plain.seg.labels + n));
  // Compared over its full length, so entries for labels that do not occur in the interior must be
  // 0.
  EXPECT_EQ(std::vector<int32_t>(fast.seg.reindexTable, fast.seg.reindexTable + n + 1), table);
  // Compared byte by byte, garbage included: records past the new count must be left alone.
  EXPECT_EQ(0,
            std::memcmp(fast.seg.regions, plain.seg.regions, (n + 1) * sizeof(RegionColorModel)));
}

// The fill's labelling: each 4-connected area of unlabelled ball pixels, numbered in raster order
// of its first pixel, with exactly its Lab sums; other records untouched.
TEST_P(RunWise, FillLabelsEveryAreaOfBallPixels) {
  const RunCase& c = GetParam();
  sty::test::SegmentModel m(c.w, c.h);
  fill_runs(m);
  // Carried labels on a sparse grid only, so that balls fit between them.
  const size_t n = static_cast<size_t>(c.w) * c.h;
  for (size_t i = 0; i < n; ++i) {
    if ((i % 13 != 0 && i % 29 != 0) || m.seg.labels[i] == 0) m.seg.labels[i] = 0;
  }
  // The labels and records are saved before the call because it changes both, and the first new
  // number is read from the region count for the same reason.
  const std::vector<int32_t> before(m.seg.labels, m.seg.labels + n);
  const std::vector<RegionColorModel> records_before(m.seg.regions, m.seg.regions + n + 1);
  const int32_t first_label = m.seg.regionCount + 1;
  CS_SegmentFillball(&m.seg, 1);
  // Plain labelling of the ball mask the call built.
  std::vector<int32_t> expected(before);
  std::vector<RegionColorModel> records(records_before);
  int32_t next = first_label;
  for (size_t start = 0; start < n; ++start) {
    // Nonzero covers both carried labels and areas already numbered. Scanning in raster order
    // gives each area its number at its first pixel.
    if (m.seg.ballMask[start] == 0 || expected[start] != 0) continue;
    RegionColorModel& r = records[next];
    CS_InitLabmodel(&r);
    std::vector<size_t> stack = {start};
    // Pixels are labelled when pushed, not when popped, so none enters the stack twice and each
    // colour is added once.
    expected[start] = next;
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      CS_AddLabColor(&r, m.seg.lab + 3 * i);
      const int32_t x = static_cast<int32_t>(i % c.w), y = static_cast<int32_t>(i / c.w);
      const int32_t nx[4] = {x + 1, x, x - 1, x}, ny[4] = {y, y + 1, y, y - 1};
      for (int k = 0; k < 4; ++k) {
        // Checking x by itself keeps the last pixel of a row from joining the first pixel of the
        // next.
        if (nx[k] < 0 || nx[k] >= c.w || ny[k] < 0 || ny[k] >= c.h) continue;
        const size_t j = static_cast<size_t>(ny[k]) * c.w + nx[k];
        if (m.seg.ballMask[j] == 0 || expected[j] != 0) continue;
        expected[j] = next;
        stack.push_back(j);
      }
    }
    ++next;
  }
  // At least one area must have been found; otherwise the comparisons below would pass without
  // testing the labelling.
  EXPECT_GT(next, first_label);
  EXPECT_EQ(m.seg.regionCount, next - 1);
  EXPECT_EQ(std::vector<int32_t>(m.seg.labels, m.seg.labels + n), expected);
  EXPECT_EQ(0, std::memcmp(m.seg.regions, records.data(), (n + 1) * sizeof(RegionColorModel)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunWise,
                         testing::Values(RunCase{"ShortRunsFewLabels", 37, 23, 3, 4},
                                         RunCase{"LongRunsAcrossRows", 40, 30, 6, 90},
                                         RunCase{"ManyLabels", 64, 48, 400, 12},
                                         RunCase{"SingleRunEverywhere", 20, 16, 1, 100000},
                                         RunCase{"NarrowFrame", 3, 50, 5, 3}),
                         [](const testing::TestParamInfo<RunCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
