// Region growing by Lab colour: regions take their closest unlabelled neighbours first.
#include <cstring>

#include "base/float_convert.h"
#include "base/workers.h"
#include "segment/bands.h"
#include "segment/queues.h"
#include "segment/region_grow.h"
#include "segment/region_mean.h"
#include "segment/region_record.h"
#include "stylizeTamro/segment.h"

namespace {

// What separates the two passes: the first stays off edge pixels and takes only offers below a
// threshold but may grow onto the frame border; the final one takes any closer offer, edges
// included, within the interior. The pass is a template parameter, which keeps its tests out of the
// inner loops.
template <bool kFirstPass>
struct GrowRules {
  int32_t threshold;  // first pass only
};

struct LabMean {
  int32_t L, a, b;
};

// The region's current mean, from its sums as they stand.
LabMean region_mean(const RegionColorModel& region) {
  const int32_t scale = sty::segment::growing_mean_scale(region.pixelCount);
  return {sty::segment::scaled_mean(region.labSum[0], scale),
          sty::segment::scaled_mean(region.labSum[1], scale),
          sty::segment::scaled_mean(region.labSum[2], scale)};
}

// CS_DistanceLab in integers: means lie in -2048 ... 2047 (a 32-bit product shifted by 20), so the
// three squares and their sum fit 32 bits and the double arithmetic is exact.
int32_t distance(const LabMean& m, const uint8_t* pixel) {
  const int32_t dl = m.L - pixel[0];
  const int32_t da = m.a - pixel[1];
  const int32_t db = m.b - pixel[2];
  return ((dl * dl) >> 3) + da * da + db * db;
}

// Offers are accepted only when strictly closer than every earlier one to the same pixel, so a
// pixel is queued again only for a better offer and equal offers keep the first.
template <bool kFirstPass>
bool closer_offer(int32_t best_distance, GrowRules<kFirstPass> rules, int32_t d) {
  return (d < best_distance) & (!kFirstPass | (d < rules.threshold));
}

template <bool kFirstPass>
bool accept_offer(int32_t* best_distance, GrowRules<kFirstPass> rules, int32_t d) {
  if (!closer_offer(*best_distance, rules, d)) return false;
  *best_distance = d;
  return true;
}

// Each candidate pixel gets at most one seed: from the closest labelled neighbour, the first in
// neighbour order among equals. Nothing is labelled here, so every mean stays as it is and the
// last one computed can be reused for the next offer of the same region.
// The queues the passes run on. Both take offers with the pixel's position, the neighbour direction
// k of the offering region (its pixel lies at the offered pixel + offset k) and its label, and give
// back the position; each keeps what it needs to name the region again.

// The SegmentationModel's PQ, through the exported insert_PQ and extract_PQ: a direct call of the
// exported passes leaves the PQ as the exported heap's rules do.
struct ExportedQueue {
  struct Offer {
    int32_t x, y, label;
  };
  PQ* pq;
  bool dropped = false;  // insert_PQ could not grow the PQ and left an offer out

  void clear() { pq->heapSize = pq->elementCount = 0; }
  bool empty() const { return pq->heapSize == 0; }
  void push(int32_t key, int32_t x, int32_t y, int /*direction*/, int32_t label) {
    const PQItem item{label, x, y, key};
    const int32_t stored = pq->elementCount;
    insert_PQ(pq, &item);
    dropped |= pq->elementCount == stored;
  }
  Offer pop() {
    const PQItem* item = extract_PQ(pq);
    return {item->x, item->y, item->label};
  }
  int32_t label(const Offer& offer) const { return offer.label; }
  bool complete() { return !dropped; }
};

// The offer heap of the pipeline: one word per offer. The payload is the position, x in the low
// x_bits and y above them, followed by two bits of direction; the offering region is the label at
// that neighbour, which was set before the offer and never changes within the pass. A pass works
// on a copy of the caller's heap record, which grows through the record and goes back to it when
// the pass is complete: no store to the planes can reach the copy inside the growing loop (grow
// holds one of its own), so its size and array stay in registers there.
struct PackedQueue {
  struct Offer {
    int32_t x, y, direction;
  };
  sty::segment::OfferHeap* store;  // the caller's record, which keeps the array between passes
  const int32_t* labels;
  int32_t width;
  int32_t x_bits;
  int32_t offset[4];
  sty::segment::OfferHeap heap = {};  // the pass's copy, taken by clear()

  void clear() {
    heap = *store;
    heap.size = 0;
    heap.out_of_memory = false;
  }
  bool empty() const { return heap.size == 0; }
  uint32_t payload(int32_t x, int32_t y, int direction) const {
    const uint32_t position = static_cast<uint32_t>(y) << x_bits | static_cast<uint32_t>(x);
    return position << 2 | static_cast<uint32_t>(direction);
  }
  // The pixel a payload names, as an index into the planes.
  int32_t index(uint32_t payload) const {
    const uint32_t position = payload >> 2;
    return static_cast<int32_t>(position >> x_bits) * width +
           static_cast<int32_t>(position & ((1u << x_bits) - 1));
  }
  void push_payload(int32_t key, uint32_t payload) {
    if (heap.size == heap.capacity && !grow_store()) {
      heap.out_of_memory = true;
      return;
    }
    sty::segment::push_offer_into_room(&heap, sty::segment::make_offer(key, payload));
  }
  void push(int32_t key, int32_t x, int32_t y, int direction, int32_t /*label*/) {
    push_payload(key, payload(x, y, direction));
  }
  Offer pop() {
    const uint32_t payload = sty::segment::offer_payload(sty::segment::pop_offer(&heap));
    const uint32_t position = payload >> 2;
    return {static_cast<int32_t>(position & ((1u << x_bits) - 1)),
            static_cast<int32_t>(position >> x_bits), static_cast<int32_t>(payload & 3)};
  }
  int32_t label(const Offer& offer) const {
    return labels[offer.y * width + offer.x + offset[offer.direction]];
  }
  // Hands the heap back to the caller's record; false when an offer was dropped.
  bool complete() {
    *store = heap;
    return !heap.out_of_memory;
  }

 private:
  // Doubles the array through the caller's record, which owns it.
  bool grow_store() {
    *store = heap;
    const bool grown = sty::segment::reserve_offers(store, int64_t{heap.capacity} + 1);
    heap = *store;
    return grown;
  }
};

// Whether either 32-bit half of v is 0. Subtracting 1 from each half sets the top bit of a half
// that was 0; a half that was not 0 and not above 2^31 keeps it clear unless the half below it
// borrowed, which happens only when that one is 0.
inline bool has_zero_half(uint64_t v) {
  return ((v - 0x0000000100000001u) & ~v & 0x8000000080000000u) != 0;
}

// The first x in x ... end - 1 whose label is 0, or end, passing by four at a time the stretches
// that cannot seed: four labelled pixels (most of a frame whose labels carried over), or four
// unlabelled ones with no label beside, above or below them (most of a frame after a scene cut).
// row holds the labels of an interior row, whose neighbours row - w and row + w and whose columns
// x - 1 and end lie inside the frame.
inline int32_t next_unlabelled(const int32_t* row, int32_t w, int32_t x, int32_t end) {
  const int32_t* above = row - w;
  const int32_t* below = row + w;
  for (; x + 4 <= end; x += 4) {
    uint64_t pair0, pair1;
    std::memcpy(&pair0, row + x, sizeof pair0);
    std::memcpy(&pair1, row + x + 2, sizeof pair1);
    if (!has_zero_half(pair0) && !has_zero_half(pair1)) continue;
    const int32_t around = row[x - 1] | row[x] | row[x + 1] | row[x + 2] | row[x + 3] | row[x + 4] |
                           above[x] | above[x + 1] | above[x + 2] | above[x + 3] | below[x] |
                           below[x + 1] | below[x + 2] | below[x + 3];
    if (around != 0) break;
  }
  while (x < end && row[x] != 0) ++x;
  return x;
}

// Finds the offers of interior rows first ... last - 1 and hands each to offer(key, x, y,
// direction, label), in raster order. Each pixel writes only its own best distance.
template <bool kFirstPass, typename OfferFn>
void seed_rows(SegmentationModel* seg, GrowRules<kFirstPass> rules, int32_t first, int32_t last,
               const OfferFn& offer) {
  const int32_t w = seg->width;
  const int32_t* labels = seg->labels;
  const int32_t offset[4] = {dx[0] + dy[0] * w, dx[1] + dy[1] * w, dx[2] + dy[2] * w,
                             dx[3] + dy[3] * w};
  int32_t cached_label = 0;
  LabMean cached_mean{0, 0, 0};
  for (int32_t y = first; y < last; ++y) {
    const int32_t* row_labels = labels + y * w;
    for (int32_t x = 1;; ++x) {
      x = next_unlabelled(row_labels, w, x, w - 1);
      if (x >= w - 1) break;
      const int32_t i = y * w + x;
      if (kFirstPass && seg->edgeMask[i] != 0) continue;
      int32_t candidate_label = 0;
      int32_t candidate_key = 0;
      int candidate_direction = 0;
      for (int k = 0; k < 4; ++k) {
        const int32_t neighbour_label = labels[i + offset[k]];
        if (neighbour_label == 0) continue;
        if (neighbour_label != cached_label) {
          cached_label = neighbour_label;
          cached_mean = region_mean(seg->regions[neighbour_label]);
        }
        const int32_t d = distance(cached_mean, seg->lab + 3 * i);
        if (accept_offer(seg->bestDistance + i, rules, d)) {
          candidate_label = neighbour_label;
          candidate_key = d;
          candidate_direction = k;
        }
      }
      if (candidate_label != 0) offer(candidate_key, x, y, candidate_direction, candidate_label);
    }
  }
}

template <bool kFirstPass, typename Queue>
void seed(SegmentationModel* seg, GrowRules<kFirstPass> rules, Queue& queue) {
  seed_rows(seg, rules, 1, seg->height - 1,
            [&](int32_t key, int32_t x, int32_t y, int direction, int32_t label) {
              queue.push(key, x, y, direction, label);
            });
}

// Every word 0x0F0F0F0F = 252645135, above any distance of two Lab pixels (at most 138178), in
// rows first ... last - 1.
void clear_best_distances(SegmentationModel* seg, int32_t first, int32_t last) {
  if (seg->width <= 0 || last <= first) return;
  const size_t w = static_cast<size_t>(seg->width);
  std::memset(seg->bestDistance + static_cast<size_t>(first) * w, 0x0F,
              static_cast<size_t>(last - first) * w * 4);
}

// The seeding on the workers. Nothing is labelled while seeding, so the bands read the same means
// and each pixel's best distance is written by its own band alone; a band keeps the payloads of its
// offers in seg->integral from its first pixel on (no step needs that plane now, and a band has at
// most one offer a pixel), and the caller pushes them in band order, keyed by the best distance
// each pixel ended with: the heap takes the offers in the same order as on one thread. The first
// pass starts from cleared best distances, which each band clears for its rows (the first and the
// last band for the border rows too).
template <bool kFirstPass>
void seed_in_bands(SegmentationModel* seg, GrowRules<kFirstPass> rules, PackedQueue& queue,
                   sty::Workers* workers, int32_t bands) {
  const int32_t w = seg->width;
  const int32_t rows = seg->height - 2;
  int32_t offers[sty::segment::kMaxBands];
  sty::for_each_part(workers, bands, [&](int32_t p) {
    const sty::Band band = sty::band_of(rows, bands, p);
    if (kFirstPass) {
      clear_best_distances(seg, p == 0 ? 0 : band.first + 1,
                           p == bands - 1 ? seg->height : band.last + 1);
    }
    uint32_t* staged = seg->integral + static_cast<size_t>(band.first + 1) * static_cast<size_t>(w);
    int32_t count = 0;
    seed_rows(seg, rules, band.first + 1, band.last + 1,
              [&](int32_t /*key*/, int32_t x, int32_t y, int direction, int32_t /*label*/) {
                staged[count++] = queue.payload(x, y, direction);
              });
    offers[p] = count;
  });
  for (int32_t p = 0; p < bands; ++p) {
    const sty::Band band = sty::band_of(rows, bands, p);
    const uint32_t* staged =
        seg->integral + static_cast<size_t>(band.first + 1) * static_cast<size_t>(w);
    for (int32_t k = 0; k < offers[p]; ++k) {
      const uint32_t payload = staged[k];
      queue.push_payload(seg->bestDistance[queue.index(payload)], payload);
    }
  }
}

// The four neighbours of a newly labelled pixel are weighed before any is offered to: they are four
// different pixels, so no offer changes what another sees, and the tests of all four combine into
// one mask without a branch each. The accepted ones are then offered to in neighbour order, the
// order of the mask's bits. A neighbour off the area the pass grows in weighs the labelled pixel
// itself instead, which takes nothing.
template <bool kFirstPass, typename Queue>
void grow(SegmentationModel* seg, GrowRules<kFirstPass> rules, Queue& caller_queue) {
  // A copy that no pointer reaches, which the compiler may keep in registers (see PackedQueue).
  Queue queue = caller_queue;
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  int32_t* labels = seg->labels;
  int32_t* best_distance = seg->bestDistance;
  const uint8_t* lab = seg->lab;
  const uint8_t* edge_mask = seg->edgeMask;
  // The first pass may grow onto the border, the final one stays inside it: one unsigned
  // comparison per coordinate tests low <= n < low + span.
  const int32_t low = kFirstPass ? 0 : 1;
  const auto x_span = static_cast<uint32_t>(kFirstPass ? w : w > 2 ? w - 2 : 0);
  const auto y_span = static_cast<uint32_t>(kFirstPass ? h : h - 2);  // h > 2 here
  const int32_t offset[4] = {dx[0] + dy[0] * w, dx[1] + dy[1] * w, dx[2] + dy[2] * w,
                             dx[3] + dy[3] * w};
  while (!queue.empty()) {
    const typename Queue::Offer offer = queue.pop();
    const int32_t i = offer.y * w + offer.x;
    if (labels[i] != 0) continue;  // a closer offer came out first
    const int32_t label = queue.label(offer);
    labels[i] = label;
    RegionColorModel& region = seg->regions[label];
    sty::segment::add_lab_color(&region, lab + 3 * i);
    const LabMean mean = region_mean(region);
    int32_t neighbour[4], d[4];
    unsigned accepted = 0;
    for (int k = 0; k < 4; ++k) {
      const bool inside = (static_cast<uint32_t>(offer.x + dx[k] - low) < x_span) &
                          (static_cast<uint32_t>(offer.y + dy[k] - low) < y_span);
      const int32_t n = inside ? i + offset[k] : i;
      neighbour[k] = n;
      d[k] = distance(mean, lab + 3 * n);
      bool take = (labels[n] == 0) & closer_offer(best_distance[n], rules, d[k]);
      if (kFirstPass) take &= edge_mask[n] == 0;
      accepted |= static_cast<unsigned>(take) << k;
    }
    for (; accepted != 0; accepted &= accepted - 1) {
      const int k = __builtin_ctz(accepted);
      best_distance[neighbour[k]] = d[k];
      // Seen from the neighbour, the region lies the opposite way.
      queue.push(d[k], offer.x + dx[k], offer.y + dy[k], (k + 2) & 3, label);
    }
  }
  caller_queue = queue;
}

// False when an offer was dropped because the queue could not grow.
template <bool kFirstPass, typename Queue>
bool run_pass(SegmentationModel* seg, GrowRules<kFirstPass> rules, Queue queue) {
  queue.clear();
  if (seg->height <= 2) return queue.complete();
  seed(seg, rules, queue);
  grow(seg, rules, queue);
  return queue.complete();
}

// Hands aside to a worker, or runs it here without workers.
void start(const sty::segment::AsideJob& aside, sty::Workers* workers) {
  if (!aside.job) return;
  if (workers) {
    sty::start_aside(workers, aside.job, aside.arg);
  } else {
    aside.job(aside.arg);
  }
}

// run_pass on the pipeline's heap, seeding in bands when there are workers; the first pass clears
// the best distances first. The aside job, if any, starts on a worker once the seeds are offered.
template <bool kFirstPass>
bool run_packed_pass(SegmentationModel* seg, GrowRules<kFirstPass> rules, PackedQueue queue,
                     sty::Workers* workers, const sty::segment::AsideJob& aside) {
  const int32_t bands = seg->width > 2 ? sty::segment::scan_bands(workers, seg->height - 2) : 1;
  if (bands == 1) {
    start(aside, workers);
    if (kFirstPass) clear_best_distances(seg, 0, seg->height);
    return run_pass(seg, rules, queue);
  }
  queue.clear();
  seed_in_bands(seg, rules, queue, workers, bands);
  start(aside, workers);
  grow(seg, rules, queue);
  return queue.complete();
}

ExportedQueue exported_queue(SegmentationModel* seg) { return {seg->heap, false}; }

PackedQueue packed_queue(SegmentationModel* seg, sty::segment::OfferHeap* heap) {
  const int32_t w = seg->width;
  int32_t x_bits = 1;
  while ((int64_t{1} << x_bits) < w) ++x_bits;
  return {heap,
          seg->labels,
          w,
          x_bits,
          {dx[0] + dy[0] * w, dx[1] + dy[1] * w, dx[2] + dy[2] * w, dx[3] + dy[3] * w}};
}

}  // namespace

int32_t CS_DistanceLab(int32_t L, int32_t a, int32_t b, const uint8_t* pixel) {
  // The differences are exact in double, and so is the sum whenever it fits in 32 bits: the result
  // equals floor(dL^2 / 8) + da^2 + db^2. Only means far outside 0 ... 255 leave that range, and
  // such a distance comes out as INT32_MIN like every out-of-range conversion of the library.
  const double dl = static_cast<double>(static_cast<int64_t>(L) - pixel[0]);
  const double da = static_cast<double>(static_cast<int64_t>(a) - pixel[1]);
  const double db = static_cast<double>(static_cast<int64_t>(b) - pixel[2]);
  return sty::truncate_to_int32(0.125 * dl * dl + da * da + db * db);
}

namespace sty::segment {

bool grow_by_color(SegmentationModel* seg, OfferHeap* heap, int32_t threshold, Workers* workers) {
  const GrowRules<true> rules{threshold};
  if (heap) return run_packed_pass(seg, rules, packed_queue(seg, heap), workers, {});
  clear_best_distances(seg, 0, seg->height);
  return run_pass(seg, rules, exported_queue(seg));
}

// bestDistance is left as the first pass ended it: every pixel still unlabelled has not been
// offered anything yet.
bool grow_by_color_final(SegmentationModel* seg, OfferHeap* heap, Workers* workers,
                         const AsideJob& aside) {
  const GrowRules<false> rules{0};
  if (heap) return run_packed_pass(seg, rules, packed_queue(seg, heap), workers, aside);
  start(aside, workers);
  return run_pass(seg, rules, exported_queue(seg));
}

}  // namespace sty::segment

void CS_GrowByColor(SegmentationModel* seg, int32_t threshold) {
  sty::segment::grow_by_color(seg, nullptr, threshold, nullptr);
}

void CS_GrowByColorFinal(SegmentationModel* seg) {
  sty::segment::grow_by_color_final(seg, nullptr, nullptr);
}
