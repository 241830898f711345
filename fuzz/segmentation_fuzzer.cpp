// Segments small frames with arbitrary luma and colour and arbitrary carried labels, then checks
// that the result is a partition: every pixel labelled 1 ... n and every label used inside the
// border, or no region at all. Then segments a few frames one after another as a context does, and
// checks each against the exported driver on a model of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/workers.h"
#include "fuzz_input.h"
#include "segment/label_capacity.h"
#include "segment/queues.h"
#include "segment/segmenter.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_partition(const SegmentationModel& seg) {
  const int32_t w = seg.width, h = seg.height, n = seg.regionCount;
  if (w < 3 || h < 3) return;
  if (n == 0) {
    for (int32_t i = 0; i < w * h; ++i) check(seg.labels[i] == 0);
    return;
  }
  check(n > 0 && n <= (w - 2) * (h - 2));
  std::vector<int32_t> interior_pixels(static_cast<size_t>(n) + 1, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t label = seg.labels[y * w + x];
      check(label >= 1 && label <= n);
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) ++interior_pixels[label];
    }
  }
  int64_t total = 0;
  for (int32_t label = 1; label <= n; ++label) {
    check(interior_pixels[label] > 0);
    check(seg.regionSizes[label - 1] == interior_pixels[label]);
    total += seg.regionSizes[label - 1];
  }
  check(total == static_cast<int64_t>(w - 2) * (h - 2));
}

bool same_segmentation(const SegmentationModel& a, const SegmentationModel& b) {
  const size_t p = static_cast<size_t>(a.width) * a.height;
  const size_t n = a.regionCount > 0 ? static_cast<size_t>(a.regionCount) : 0;
  return a.regionCount == b.regionCount &&
         std::memcmp(a.labels, b.labels, p * sizeof(int32_t)) == 0 &&
         std::memcmp(a.regionSizes, b.regionSizes, n * sizeof(int32_t)) == 0 &&
         std::memcmp(a.regionColor, b.regionColor, 3 * n) == 0;
}

// The driver as a context runs it, frame after frame on one model: region growing on an offer heap
// of its own that starts small and grows, the region records the last frame left clear not cleared
// again, and labels numbered in a room that starts small and grows. Each frame carries labels of
// the one before (any of them, on any pixels) and must give what the exported driver gives. Its
// order-free steps run in bands on three threads, started once for every input.
void check_context_frames(int32_t w, int32_t h, sty::fuzz::Input& in) {
  static sty::Workers workers = [] {
    sty::Workers started;
    check(sty::start_workers(&started, 3));
    return started;
  }();
  const int32_t p = w * h;
  SegmentationModel seg, plain;
  CS_CreateTrappedballSegmentation(&seg, w, h);
  CS_CreateTrappedballSegmentation(&plain, w, h);
  // The room a context cuts the label-indexed arrays down to, here often far too small.
  sty::LabelRoom room{1 + in.byte() % sty::label_capacity(w, h), true};
  const auto entries = static_cast<size_t>(room.capacity + 1);
  seg.regions =
      static_cast<RegionColorModel*>(std::realloc(seg.regions, entries * sizeof(RegionColorModel)));
  seg.reindexTable =
      static_cast<int32_t*>(std::realloc(seg.reindexTable, entries * sizeof(int32_t)));
  check(seg.regions && seg.reindexTable);
  std::memset(seg.regions, 0, entries * sizeof(RegionColorModel));
  std::memset(seg.reindexTable, 0, entries * sizeof(int32_t));
  sty::segment::OfferHeap offers;
  check(sty::segment::reserve_offers(&offers, 1 + in.byte() % 8));
  sty::segment::ClearFrom clear = sty::segment::kNothingClear;

  std::vector<uint8_t> frame(static_cast<size_t>(p) * 3 / 2);
  std::vector<int32_t> carried(static_cast<size_t>(p));
  const int frames = 2 + in.byte() % 3;
  for (int f = 0; f < frames; ++f) {
    const int32_t count = seg.regionCount;  // the last frame's regions; none before the first
    const uint8_t pattern = f > 0 ? in.byte() : 0;  // which diagonals keep their labels
    for (int32_t i = 0; i < p; ++i) {
      const bool kept = (pattern >> ((i + i / w) % 8)) & 1;
      carried[static_cast<size_t>(i)] = kept ? seg.labels[i] : 0;
    }
    in.fill(frame.data(), frame.size());
    for (SegmentationModel* m : {&seg, &plain}) {
      CS_LoadOneFrame(m, frame.data());
      std::memcpy(m->labels, carried.data(), carried.size() * sizeof(int32_t));
      m->regionCount = f > 0 ? count : 0;
    }
    check(sty::segment::trapped_ball_segment(&seg, &offers, &clear, &room, &workers));
    check(!offers.out_of_memory);
    CS_TrappedBallSegment(&plain);
    CS_ComputeAveColor(&seg);
    CS_ComputeAveColor(&plain);
    check(same_segmentation(seg, plain));
  }
  sty::segment::release_offers(&offers);
  CS_ClearSegmentationModel(&seg);
  CS_ClearSegmentationModel(&plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Reduced frames are even-sized with a width that is a multiple of 4, as the frame API makes
  // them.
  const int32_t w = 4 * (1 + data[0] % 8);   // 4 ... 32
  const int32_t h = 2 * (1 + data[1] % 12);  // 2 ... 24
  const uint8_t carry = data[2];
  data += 3;
  size -= 3;
  const int32_t p = w * h;

  std::vector<uint8_t> frame(static_cast<size_t>(p) * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = size ? data[i % size] : 0;

  SegmentationModel seg;
  CS_CreateTrappedballSegmentation(&seg, w, h);
  CS_LoadOneFrame(&seg, frame.data());

  // Carried labels as the label memory hands them over: any of 1 ... count on some pixels.
  if (carry & 1) {
    const int32_t count = 1 + static_cast<int32_t>(carry >> 1) % p;
    seg.regionCount = count;
    for (int32_t i = 0; i < p; ++i) {
      const uint8_t b = size ? data[(i * 7 + 3) % size] : 0;
      if (b & 1) seg.labels[i] = 1 + (b >> 1) % count;
    }
  }

  CS_TrappedBallSegment(&seg);
  CS_ComputeAveColor(&seg);
  check_partition(seg);
  CS_ClearSegmentationModel(&seg);

  sty::fuzz::Input rest(data, size);
  check_context_frames(w, h, rest);
  return 0;
}
