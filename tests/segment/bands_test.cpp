// The segmentation driver on worker threads, against the same driver on the caller alone: the same
// labels and the same bytes in every record and table entry, on real frames and on carried labels
// so fragmented that the bands' run lists overflow; also with the work the pipeline takes over on
// the workers (the carried labels' runs, the relabelling).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/workers.h"
#include "segment/label_capacity.h"
#include "segment/label_runs.h"
#include "segment/queues.h"
#include "segment/segmenter.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"
#include "support/test_support.h"

namespace {

using sty::test::SegmentModel;

std::vector<uint8_t> half_size_nv21(const std::vector<uint8_t>& i420, int w, int h) {
  return sty::test::i420_to_nv21(sty::test::resize_i420_nearest(i420, w, h, w / 2, h / 2), w / 2,
                                 h / 2);
}

// What the caller of the banded driver takes over, as the pipeline does on the workers.
struct Takeover {
  const char* name;
  bool records_carried_runs;  // as the carry-over records them: in bands, a row at a time
  bool relabels;              // the caller gives every pixel its new label afterwards
};

constexpr Takeover kTakeovers[] = {
    {"nothing", false, false},
    {"carried runs", true, false},
    {"relabelling", false, true},
    {"both", true, true},
};

// One driver with its own heap and clear bounds, as a context keeps them.
struct Driver {
  Driver(int32_t w, int32_t h) : m(w, h) {
    const size_t records = static_cast<size_t>(sty::label_capacity(w, h) + 1);
    std::memset(m.seg.regions, 0x5A, records * sizeof(RegionColorModel));
    std::memset(m.seg.reindexTable, 0x5A, records * sizeof(int32_t));
  }
  ~Driver() { sty::segment::release_offers(&heap); }
  bool segment(sty::Workers* workers, const Takeover& takeover = kTakeovers[0]) {
    SegmentationModel& g = m.seg;
    sty::segment::CarriedRuns runs;
    runs.bands = workers ? sty::band_count(*workers) : 1;
    for (int32_t p = 0; takeover.records_carried_runs && p < runs.bands; ++p) {
      const sty::Band rows = sty::band_of(g.height, runs.bands, p);
      const int64_t first = int64_t{rows.first} * g.width, end = int64_t{rows.last} * g.width;
      runs.band[p] = sty::segment::band_runs(&g, first, end);
      for (int64_t i = first; i < end; i += g.width) {
        if (!sty::segment::record_runs(g.labels, g.lab, i, i + g.width, &runs.band[p])) break;
      }
    }
    const sty::segment::Handover handover{
        takeover.records_carried_runs ? &runs : nullptr, takeover.relabels, {}};
    const bool complete =
        sty::segment::trapped_ball_segment(&g, &heap, &clear, nullptr, workers, handover);
    if (takeover.relabels) {
      for (int32_t i = 0; i < g.width * g.height; ++i) g.labels[i] = g.reindexTable[g.labels[i]];
    }
    return complete;
  }
  SegmentModel m;
  sty::segment::OfferHeap heap;
  sty::segment::ClearFrom clear = sty::segment::kNothingClear;
};

// Frame f's input: the loaded frame, and the labels it carries (regionCount included), written
// into the model, given the model's labels after the frame before.
using Frame = std::function<void(SegmentModel& m, size_t f)>;

void expect_same_as_one_thread(int32_t w, int32_t h, size_t frames, const Frame& load) {
  for (const int32_t threads : {2, 3, 4}) {
    for (const Takeover& takeover : kTakeovers) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", the caller takes " + takeover.name);
      sty::Workers workers;
      ASSERT_TRUE(sty::start_workers(&workers, threads));
      Driver banded(w, h), plain(w, h);
      const size_t records = static_cast<size_t>(sty::label_capacity(w, h) + 1);
      for (size_t f = 0; f < frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        load(banded.m, f);
        load(plain.m, f);
        ASSERT_TRUE(banded.segment(&workers, takeover));
        ASSERT_TRUE(plain.segment(nullptr));
        ASSERT_EQ(banded.m.labels(), plain.m.labels());
        ASSERT_EQ(banded.m.seg.regionCount, plain.m.seg.regionCount);
        ASSERT_EQ(std::memcmp(banded.m.seg.regions, plain.m.seg.regions,
                              records * sizeof(RegionColorModel)),
                  0);
        ASSERT_EQ(std::memcmp(banded.m.seg.reindexTable, plain.m.seg.reindexTable,
                              records * sizeof(int32_t)),
                  0);
      }
      sty::stop_workers(&workers);
    }
  }
}

// Consecutive clip frames, each carrying the labels of the one before where its colour stayed;
// frame 3 carries nothing, like a scene cut.
TEST(SegmentationBands, WalkersClipWithCarriedLabels) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_GE(clip.frames.size(), 6u);
  const int w = clip.width / 2, h = clip.height / 2;
  expect_same_as_one_thread(w, h, 6, [&](SegmentModel& m, size_t f) {
    const std::vector<int32_t> labels = m.labels();
    const std::vector<uint8_t> color(m.seg.color, m.seg.color + static_cast<size_t>(w) * h * 3);
    const int32_t count = m.seg.regionCount;
    CS_LoadOneFrame(&m.seg, half_size_nv21(clip.frames[f], clip.width, clip.height).data());
    if (f == 0 || f == 3) return;
    m.seg.regionCount = count;
    for (size_t i = 0; i < labels.size(); ++i) {
      int32_t d = 0;
      for (int k = 0; k < 3; ++k) {
        const int32_t diff = m.seg.color[3 * i + k] - color[3 * i + k];
        d += diff * diff;
      }
      if (d <= 99) m.seg.labels[i] = labels[i];
    }
  });
}

TEST(SegmentationBands, CoffeePhoto) {
  const std::vector<uint8_t> photo =
      sty::test::read_file(sty::test::data_path("coffee_600x400.i420"));
  ASSERT_EQ(photo.size(), 600u * 400 * 3 / 2);
  expect_same_as_one_thread(300, 200, 1, [&](SegmentModel& m, size_t) {
    CS_LoadOneFrame(&m.seg, half_size_nv21(photo, 600, 400).data());
  });
}

// Carried labels that change from pixel to pixel: runs of one or two pixels, more than a band's
// run list holds, in the rebuild of the carried sums and (nothing grows where every pixel is
// labelled) in the renumbering. The second frame leaves every third pixel free to grow into.
TEST(SegmentationBands, FragmentedLabelsOverflowTheRunLists) {
  const std::vector<uint8_t> photo =
      sty::test::read_file(sty::test::data_path("coffee_600x400.i420"));
  ASSERT_EQ(photo.size(), 600u * 400 * 3 / 2);
  expect_same_as_one_thread(300, 200, 2, [&](SegmentModel& m, size_t f) {
    CS_LoadOneFrame(&m.seg, half_size_nv21(photo, 600, 400).data());
    uint32_t state = 12345;
    const int32_t count = 700;
    m.seg.regionCount = count;
    for (int32_t i = 0; i < 300 * 200; ++i) {
      state = state * 1664525u + 1013904223u;
      const auto label = static_cast<int32_t>(1 + (state >> 8) % count);
      m.seg.labels[i] = f == 1 && i % 3 == 0 ? 0 : label;
    }
  });
}

// The job handed over for the final pass's heap work starts exactly once, whatever path the pass
// takes: in bands, on one band (frames of few rows), on no workers, and with no interior at all.
TEST(SegmentationBands, AsideJobStartsOnceOnEveryPath) {
  for (const int32_t threads : {1, 2, 4}) {
    sty::Workers workers;
    ASSERT_TRUE(sty::start_workers(&workers, threads));
    for (const auto& [w, h] : {std::pair{40, 30}, std::pair{40, 3}, std::pair{4, 2}}) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", threads " +
                   std::to_string(threads));
      Driver driver(w, h);
      CS_LoadOneFrame(&driver.m.seg, sty::test::random_bytes(w * h * 3 / 2, 5).data());
      std::atomic<int> started{0};
      sty::segment::Handover handover;
      handover.aside = {[](void* arg) { ++*static_cast<std::atomic<int>*>(arg); }, &started};
      ASSERT_TRUE(sty::segment::trapped_ball_segment(&driver.m.seg, &driver.heap, &driver.clear,
                                                     nullptr, &workers, handover));
      sty::wait_aside(&workers);
      EXPECT_EQ(started.load(), 1);
    }
    sty::stop_workers(&workers);
  }
}

}  // namespace
