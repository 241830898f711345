// The segmentation driver, re-indexing and mean colours: worked frames and invariants on real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "segment/label_capacity.h"
#include "segment/segmenter.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"
#include "support/test_support.h"

namespace {

using sty::test::Lab;
using sty::test::SegmentModel;

// Edge mask from a luma plane, as the loader computes it.
void edges_from_luma(SegmentModel& m, uint8_t (*luma)(int x, int y)) {
  // One luma byte per pixel, row after row. The callback is a plain function pointer, so a lambda
  // passed here cannot capture anything.
  std::vector<uint8_t> plane(static_cast<size_t>(m.w()) * m.h());
  for (int y = 0; y < m.h(); ++y)
    for (int x = 0; x < m.w(); ++x) plane[static_cast<size_t>(y) * m.w() + x] = luma(x, y);
  std::memset(m.seg.edgeMask, 0, plane.size());
  CS_EdgeDetect(plane.data(), m.seg.edgeMask, m.w(), m.h(), 10);
}

void spoil_record(SegmentModel& m, int32_t label) {
  // Non-zero colour sums beside a pixel count of 0 are a state that adding pixels to a cleared
  // record cannot produce.
  m.seg.regions[label] = RegionColorModel{{1, 2, 3}, {0, 0, 0}, 0};
}

TEST(TrappedBallSegment, UniformFirstFrameIsOneRegion) {
  SegmentModel m(12, 10);
  CS_TrappedBallSegment(&m.seg);
  CS_ComputeAveColor(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 1);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(120, 1));
  // Entry 0 belongs to label 1, since sizes are stored from index 0 and labels start at 1. Only
  // interior pixels count: 80 of the 120 that carry the label.
  EXPECT_EQ(m.seg.regionSizes[0], 10 * 8);
}

TEST(TrappedBallSegment, LumaStepSplitsTwoHalves) {
  SegmentModel m(20, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      m.set_lab(x, y, {static_cast<uint8_t>(x < 10 ? 50 : 200), 128, 128});
  // The luma step lies between columns 9 and 10, the same place as the step in the Lab colours, so
  // the edge mask and the colours agree on the boundary.
  edges_from_luma(m, [](int x, int) -> uint8_t { return x < 10 ? 0 : 100; });
  CS_TrappedBallSegment(&m.seg);
  CS_ComputeAveColor(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 2);
  // No pixel is left at 0, so the pixels marked as edges and the frame's border have ended up in
  // one of the halves too.
  EXPECT_EQ(m.label_picture(), std::vector<std::string>(16, "11111111112222222222"));
  // The interior is 18 x 14 pixels, and each half has 9 of its columns: 9 * 14 = 126.
  EXPECT_EQ(m.seg.regionSizes[0], 126);
  EXPECT_EQ(m.seg.regionSizes[1], 126);
}

TEST(TrappedBallSegment, CarriedLabelsGrowAndAreRenumbered) {
  SegmentModel m(20, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      m.set_lab(x, y, {100, static_cast<uint8_t>(x < 10 ? 60 : 200), 128});
  m.label(3, 4) = 5;
  m.label(2, 7) = 5;
  m.label(0, 0) = 5;  // border pixels count when the sums are rebuilt
  m.label(15, 10) = 3;
  spoil_record(m, 5);  // whatever the records held, the driver rebuilds them
  spoil_record(m, 3);
  // The count on entry is the highest label carried, not the number of labels in use: only 3 and 5
  // occur here.
  m.seg.regionCount = 5;
  CS_TrappedBallSegment(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 2);
  // The left half holds the first interior pixel in raster order, so old label 5 becomes 1 and old
  // label 3 becomes 2.
  EXPECT_EQ(m.label_picture(), std::vector<std::string>(16, "11111111112222222222"));
}

TEST(TrappedBallSegment, EveryInteriorPixelAnEdgeGivesNoRegion) {
  SegmentModel m(10, 8);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 9; ++x) m.edge(x, y) = 255;
  CS_TrappedBallSegment(&m.seg);
  CS_ComputeAveColor(&m.seg);
  // With no region the mean colours have nothing to work on, and the call before this must cope
  // with a count of 0.
  EXPECT_EQ(m.seg.regionCount, 0);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(80, 0));
}

TEST(TrappedBallSegment, RebuildsRecordsBelowPixelCountAndLeavesTheLastOne) {
  SegmentModel m(8, 6);
  const int32_t p = 48;
  // Both records get the same marks, so that the end of the clear shows: record 47 must come back
  // zeroed and record 48 unchanged.
  m.seg.regions[p] = RegionColorModel{{4, 5, 6}, {7, 8, 9}, 10};
  m.seg.regions[p - 1] = RegionColorModel{{4, 5, 6}, {7, 8, 9}, 10};
  // One label has to be carried for this, because the records are not cleared for a frame that
  // carries nothing.
  m.label(2, 2) = 1;
  m.seg.regionCount = 1;
  CS_TrappedBallSegment(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 1);
  EXPECT_EQ(m.seg.regions[p - 1].pixelCount, 0);
  EXPECT_EQ(m.seg.regions[p - 1].labSum[0], 0);
  EXPECT_EQ(m.seg.regions[p].pixelCount, 10);
  EXPECT_EQ(m.seg.regions[p].labSum[0], 7);
}

TEST(TrappedBallSegment, CarriedLabelAbovePixelCountStartsFromCleanSums) {
  SegmentModel m(8, 6);
  // Record 50 lies outside the range below P = 48 that is cleared as a block, so its sums have to
  // be reset separately before the carried pixel is added.
  const int32_t label = 48 + 2;  // within the capacity 2P, above P
  m.label(3, 3) = label;
  spoil_record(m, label);  // a pixel count of 0 would divide by zero
  m.seg.regionCount = label;
  CS_TrappedBallSegment(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 1);
  EXPECT_EQ(m.labels(), std::vector<int32_t>(48, 1));
}

TEST(TrappedBallSegment, FramesWithoutInteriorStayInBounds) {
  // Only 3 x 3 has an interior pixel, its centre. In each of the others one side is shorter than
  // 3, so every pixel is on the border.
  const int sizes[][2] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {4, 2}, {3, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    SegmentModel m(size[0], size[1]);
    // This pixel is on the border in every size, and a label found only there does not survive the
    // renumbering.
    m.label(0, 0) = 1;
    m.seg.regionCount = 1;
    CS_TrappedBallSegment(&m.seg);
    CS_ComputeAveColor(&m.seg);
    EXPECT_EQ(m.seg.regionCount, size[0] == 3 ? 1 : 0);  // 3 x 3: the fill finds the centre
  }
}

struct ReindexCase {
  const char* name;
  int w, h;
  // One string per row and one character per pixel, which limits a case to the labels 0 to 9.
  std::vector<std::string> before;  // labels as digits, '.' = 0
  std::vector<std::string> after;
  int32_t count;
  std::vector<int32_t> interior_sizes;  // pixelCount of new labels 1 ... count
};

class SegmentReIndex : public testing::TestWithParam<ReindexCase> {};

TEST_P(SegmentReIndex, RenumbersInRasterOrderAndCopiesTheBorder) {
  const ReindexCase& c = GetParam();
  SegmentModel m(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const char ch = c.before[y][x];
      m.label(x, y) = ch == '.' ? 0 : ch - '0';
    }
  // Every entry becomes 0x7F7F7F7F, so an entry that the function read without clearing it first
  // would not pass for an unused one. The table has 2P + 1 entries, for the labels 0 ... 2P.
  std::memset(m.seg.reindexTable, 0x7F, sizeof(int32_t) * (2 * c.w * c.h + 1));
  // The planes the pipeline's renumbering may record runs over stay as the other steps left them.
  const std::vector<uint8_t> before(sizeof(int32_t) * static_cast<size_t>(c.w * c.h), 0x5A);
  std::memcpy(m.seg.integral, before.data(), before.size());
  std::memcpy(m.seg.bestDistance, before.data(), before.size());
  CS_SegmentReIndex(&m.seg);
  // In the first case the interior rows 773 and 337 become 112 and 221, and copying outwards
  // widens them to 11122 and 22211. In the second case the unlabelled pixel in the middle stays 0
  // and takes no number.
  EXPECT_EQ(m.label_picture(), c.after);
  // This has to stop the test on a mismatch, because the loop below uses the count to index
  // interior_sizes.
  ASSERT_EQ(m.seg.regionCount, c.count);
  for (int32_t l = 1; l <= c.count; ++l)
    EXPECT_EQ(m.seg.regions[l].pixelCount, c.interior_sizes[l - 1]) << l;
  EXPECT_EQ(std::memcmp(m.seg.integral, before.data(), before.size()), 0);
  EXPECT_EQ(std::memcmp(m.seg.bestDistance, before.data(), before.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentReIndex,
    testing::Values(
        // 7 is met first, 9 lives on the border only and vanishes; each corner takes its diagonal.
        ReindexCase{"FirstMetGetsOneBorderOnlyLabelVanishes",
                    5,
                    4,
                    {"99999", "97739", "93379", "99999"},
                    {"11122", "11122", "22211", "22211"},
                    2,
                    {3, 3}},
        // New label 1 reuses the record of old label 1 before old label 1 is renumbered.
        ReindexCase{"NewNumbersMayReuseOldRecords",
                    5,
                    4,
                    {".....", ".221.", ".1.2.", "....."},
                    {"11122", "11122", "22.11", "22.11"},
                    2,
                    {3, 2}}),
    [](const testing::TestParamInfo<ReindexCase>& p) { return std::string(p.param.name); });

TEST(SegmentReIndex, ReadsLabelsUpToTheCapacity) {
  SegmentModel m(6, 4);
  const int32_t top = static_cast<int32_t>(sty::label_capacity(6, 4));
  // The labels include the largest one allowed and 25, just above the 24 pixels of the frame, so a
  // table sized or cleared by the pixel count alone would not be enough.
  const int32_t interior[8] = {top, top, 25, 3, 3, 25, top, 1};
  // Fills the 4 x 2 interior row by row: i = 5 goes to column 2 of row 2.
  for (int i = 0; i < 8; ++i) m.label(1 + i % 4, 1 + i / 4) = interior[i];
  std::memset(m.seg.reindexTable, 0x7F, sizeof(int32_t) * (top + 1));
  CS_SegmentReIndex(&m.seg);
  EXPECT_EQ(m.seg.regionCount, 4);
  // In the order met, top becomes 1, 25 becomes 2, 3 becomes 3 and 1 becomes 4, so the interior
  // rows are 1123 and 3214 before the border is copied.
  EXPECT_EQ(m.label_picture(), (std::vector<std::string>{"111233", "111233", "332144", "332144"}));
}

TEST(ComputeAveColor, FixedPointMeanPerRegion) {
  SegmentModel m(8, 8);
  struct Region {
    int pixels;
    uint8_t c0, c1, c2;
    uint8_t mean[3];
  };
  // The fixed-point mean can come out one below the exact quotient: three pixels of 255 sum to 765
  // and give 254, not 255. Four pixels of 128 sum to 512 and give exactly 128. The expected values
  // pin this rounding down.
  const Region regions[4] = {{3, 255, 255, 255, {254, 254, 254}},
                             {4, 128, 128, 128, {128, 128, 128}},
                             {24, 255, 255, 255, {254, 254, 254}},
                             {252, 10, 20, 30, {9, 19, 29}}};
  for (int r = 0; r < 4; ++r) {
    RegionColorModel* record = &m.seg.regions[r + 1];
    CS_Initrgbmodel(record);
    const uint8_t pixel[3] = {regions[r].c0, regions[r].c1, regions[r].c2};
    for (int i = 0; i < regions[r].pixels; ++i) CS_AddRGBColor(record, pixel);
  }
  // The four records claim 283 pixels in a frame of 64, and no label is set: the means and sizes
  // come from the records alone.
  m.seg.regionCount = 4;
  CS_ComputeAveColor(&m.seg);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    // Colours are packed three bytes to a region from index 0, so label r + 1 is found at 3 * r.
    EXPECT_EQ(std::vector<uint8_t>(m.seg.regionColor + 3 * r, m.seg.regionColor + 3 * r + 3),
              std::vector<uint8_t>(regions[r].mean, regions[r].mean + 3));
    EXPECT_EQ(m.seg.regionSizes[r], regions[r].pixels);
  }
}

// ---- Real frames at half size
// ---------------------------------------------------------------------

// The labels of the previous frame carried to the pixels whose colour stayed within a squared
// distance of 99, as the frame pipeline does before segmenting.
void carry_labels(SegmentModel& m, const std::vector<int32_t>& labels,
                  const std::vector<uint8_t>& color, int32_t count) {
  // The old count is kept even if some labels vanish, since the carried labels keep their old
  // numbers and the count has to cover the highest of them.
  m.seg.regionCount = count;
  for (size_t i = 0; i < labels.size(); ++i) {
    int32_t d = 0;
    for (int k = 0; k < 3; ++k) {
      const int32_t diff = m.seg.color[3 * i + k] - color[3 * i + k];
      d += diff * diff;
    }
    // Differences of 7, 7 and 1 add up to 99 and carry the label; a single difference of 10 gives
    // 100 and does not. A pixel that fails keeps the label it had before the call.
    if (d <= 99) m.seg.labels[i] = labels[i];
  }
}

// The state the driver promises, checked after CS_ComputeAveColor.
void expect_partition(const SegmentModel& m) {
  const int32_t w = m.w(), h = m.h(), count = m.seg.regionCount;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_GE(count, 1);
  std::vector<int32_t> interior(static_cast<size_t>(count) + 1, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t l = m.seg.labels[y * w + x];
      // Checked before the label is used as an index into interior.
      ASSERT_TRUE(l >= 1 && l <= count) << x << "," << y << ": " << l;
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) ++interior[l];
    }
  int64_t total = 0;
  for (int32_t l = 1; l <= count; ++l) {
    // A label found only on the border would show up here as 0; renumbering must have dropped it.
    EXPECT_GE(interior[l], 1) << "label " << l;
    EXPECT_EQ(m.seg.regionSizes[l - 1], interior[l]) << "label " << l;
    total += m.seg.regionSizes[l - 1];
  }
  // The sizes add up to the whole interior, so each interior pixel is counted in exactly one
  // region.
  EXPECT_EQ(total, static_cast<int64_t>(w - 2) * (h - 2));
}

std::vector<uint8_t> half_size_nv21(const std::vector<uint8_t>& i420, int w, int h) {
  // The resize works on the planar layout, so the chroma is interleaved only afterwards.
  return sty::test::i420_to_nv21(sty::test::resize_i420_nearest(i420, w, h, w / 2, h / 2), w / 2,
                                 h / 2);
}

TEST(TrappedBallSegmentRealFrames, WalkersClipWithCarriedLabels) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_FALSE(clip.frames.empty());
  const int w = clip.width / 2, h = clip.height / 2;
  SegmentModel m(w, h);
  std::vector<int32_t> prev_labels;
  std::vector<uint8_t> prev_color;
  int32_t prev_count = 0;
  const size_t frames = std::min<size_t>(clip.frames.size(), 6);
  int carried_pixels = 0;
  for (size_t f = 0; f < frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const std::vector<uint8_t> small = half_size_nv21(clip.frames[f], clip.width, clip.height);
    // The frame is loaded before labels are carried, because carrying compares the new colours in
    // the model with the saved ones.
    CS_LoadOneFrame(&m.seg, small.data());
    if (f > 0) {
      carry_labels(m, prev_labels, prev_color, prev_count);
      for (int32_t l : m.labels()) carried_pixels += l != 0;
    }
    CS_TrappedBallSegment(&m.seg);
    CS_ComputeAveColor(&m.seg);
    expect_partition(m);
    // Labels and colours are copied out because the next load puts a new frame into the same
    // model.
    prev_labels = m.labels();
    prev_color.assign(m.seg.color, m.seg.color + static_cast<size_t>(w) * h * 3);
    prev_count = m.seg.regionCount;
  }
  EXPECT_GT(carried_pixels, 0);  // the carried path was exercised
}

TEST(TrappedBallSegmentRealFrames, CoffeePhoto) {
  const std::vector<uint8_t> photo =
      sty::test::read_file(sty::test::data_path("coffee_600x400.i420"));
  ASSERT_EQ(photo.size(), 600u * 400 * 3 / 2);
  SegmentModel m(300, 200);
  const std::vector<uint8_t> small = half_size_nv21(photo, 600, 400);
  CS_LoadOneFrame(&m.seg, small.data());
  CS_TrappedBallSegment(&m.seg);
  CS_ComputeAveColor(&m.seg);
  expect_partition(m);
  // expect_partition is content with a single region, which a photo must not collapse into.
  EXPECT_GT(m.seg.regionCount, 1);
}

// The driver that skips what it knows to be clear, on a stream of real frames, against the plain
// one: the same labels and the same bytes in every record and table entry. Both start out alike
// and dirty; frames 0 and 3 carry nothing, so their records are not cleared.
TEST(TrappedBallSegmentRealFrames, SkippingCleanRecordsChangesNothing) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_FALSE(clip.frames.empty());
  const int w = clip.width / 2, h = clip.height / 2;
  SegmentModel skipping(w, h), plain(w, h);
  // One more than the capacity, because label 0 has a record as well.
  const size_t record_bytes =
      static_cast<size_t>(sty::label_capacity(w, h) + 1) * sizeof(RegionColorModel);
  // The same pattern goes into both models, since the comparison below covers all the memory,
  // including records that no frame has touched.
  std::memset(skipping.seg.regions, 0x5A, record_bytes);
  std::memset(plain.seg.regions, 0x5A, record_bytes);
  const size_t table_bytes = static_cast<size_t>(sty::label_capacity(w, h) + 1) * sizeof(int32_t);
  std::memset(skipping.seg.reindexTable, 0x5A, table_bytes);
  std::memset(plain.seg.reindexTable, 0x5A, table_bytes);
  // The memory is dirty at the start, so nothing may be assumed clear. The driver updates this
  // value at each call, and it holds only for the model it was passed with.
  sty::segment::ClearFrom clear = sty::segment::kNothingClear;
  sty::segment::OfferHeap heap;
  std::vector<int32_t> prev_labels;
  std::vector<uint8_t> prev_color;
  int32_t prev_count = 0;
  // Seven frames leave three after frame 3, so carrying is also tested after a frame that carried
  // nothing.
  const size_t frames = std::min<size_t>(clip.frames.size(), 7);
  for (size_t f = 0; f < frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const std::vector<uint8_t> small = half_size_nv21(clip.frames[f], clip.width, clip.height);
    for (SegmentModel* m : {&skipping, &plain}) {
      CS_LoadOneFrame(&m->seg, small.data());
      if (f != 0 && f != 3) carry_labels(*m, prev_labels, prev_color, prev_count);
    }
    ASSERT_TRUE(sty::segment::trapped_ball_segment(&skipping.seg, &heap, &clear, nullptr, nullptr));
    CS_TrappedBallSegment(&plain.seg);
    ASSERT_EQ(skipping.labels(), plain.labels());
    ASSERT_EQ(skipping.seg.regionCount, plain.seg.regionCount);
    // Comparing raw bytes also catches a stale record beyond the regions in use, which equal
    // labels and counts would not reveal.
    ASSERT_EQ(std::memcmp(skipping.seg.regions, plain.seg.regions, record_bytes), 0);
    ASSERT_EQ(std::memcmp(skipping.seg.reindexTable, plain.seg.reindexTable, table_bytes), 0);
    EXPECT_LT(clear.table, static_cast<int64_t>(w) * h);  // the next table clear is shorter
    // Frame 0 carries nothing and leaves the records dirty; they are first cleared in frame 1, so
    // the shorter bound can only be expected from there on.
    if (f >= 1) {
      EXPECT_LT(clear.records, static_cast<int64_t>(w) * h);  // and so is the next records' one
    }
    // Either model could supply these, as the assertions above have found their labels and counts
    // equal.
    prev_labels = plain.labels();
    prev_color.assign(plain.seg.color, plain.seg.color + static_cast<size_t>(w) * h * 3);
    prev_count = plain.seg.regionCount;
  }
  // The heap belongs to the caller, which passes the same one for every frame and releases its
  // store once at the end.
  sty::segment::release_offers(&heap);
}

}  // namespace
