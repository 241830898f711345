// Region growing by Lab colour: regions take their closest unlabelled neighbours first.
#include <cstring>

#include "segment/plane.h"
#include "segment/region_mean.h"
#include "stylize/float_convert.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace {

// What separates the two passes: the first stays off edge pixels and takes only offers below a
// threshold but may grow onto the frame border; the final one takes any closer offer, edges
// included, within the interior.
struct GrowRules {
  bool first_pass;
  int32_t threshold;  // first pass only
};

bool is_interior(int32_t x, int32_t y, int32_t w, int32_t h) {
  return x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2;
}

// Distance from the current mean of region label to pixel i; the mean is rebuilt from the sums on
// every call so it includes every pixel added so far.
int32_t region_distance(const SegmentationModel* seg, int32_t label, int32_t i) {
  const RegionColorModel* region = seg->regions + label;
  const int32_t scale = sty::segment::mean_scale(region->pixelCount);
  return CS_DistanceLab(sty::segment::scaled_mean(region->labSum[0], scale),
                        sty::segment::scaled_mean(region->labSum[1], scale),
                        sty::segment::scaled_mean(region->labSum[2], scale), seg->lab + 3 * i);
}

// Offers are accepted only when strictly closer than every earlier one to the same pixel, so a pixel
// is queued again only for a better offer and equal offers keep the first.
bool accept_offer(SegmentationModel* seg, const GrowRules& rules, int32_t i, int32_t d) {
  if (d >= seg->bestDistance[i] || (rules.first_pass && d >= rules.threshold)) return false;
  seg->bestDistance[i] = d;
  return true;
}

// Each candidate pixel gets at most one seed: from the closest labelled neighbour, the first in
// neighbour order among equals. Nothing is labelled here, so every mean stays as it is.
void seed(SegmentationModel* seg, const GrowRules& rules) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  for (int32_t y = 1; y < h - 1; ++y) {
    for (int32_t x = 1; x < w - 1; ++x) {
      const int32_t i = y * w + x;
      if (seg->labels[i] != 0 || (rules.first_pass && seg->edgeMask[i] != 0)) continue;
      PQItem candidate{0, x, y, 0};
      for (int k = 0; k < 4; ++k) {
        const int32_t neighbour_label = seg->labels[(y + dy[k]) * w + x + dx[k]];
        if (neighbour_label == 0) continue;
        const int32_t d = region_distance(seg, neighbour_label, i);
        if (accept_offer(seg, rules, i, d)) {
          candidate.label = neighbour_label;
          candidate.key = d;
        }
      }
      if (candidate.label != 0) insert_PQ(seg->heap, &candidate);
    }
  }
}

void grow(SegmentationModel* seg, const GrowRules& rules) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  PQ* heap = seg->heap;
  while (heap->heapSize > 0) {
    const PQItem offer = *extract_PQ(heap);  // copied: the next insertion may move the store
    const int32_t i = offer.y * w + offer.x;
    if (seg->labels[i] != 0) continue;  // a closer offer came out first
    seg->labels[i] = offer.label;
    CS_AddLabColor(seg->regions + offer.label, seg->lab + 3 * i);
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = offer.x + dx[k];
      const int32_t ny = offer.y + dy[k];
      if (rules.first_pass ? nx < 0 || nx >= w || ny < 0 || ny >= h : !is_interior(nx, ny, w, h)) {
        continue;
      }
      const int32_t n = ny * w + nx;
      if (seg->labels[n] != 0 || (rules.first_pass && seg->edgeMask[n] != 0)) continue;
      const int32_t d = region_distance(seg, offer.label, n);
      if (!accept_offer(seg, rules, n, d)) continue;
      const PQItem next{offer.label, nx, ny, d};
      insert_PQ(heap, &next);
    }
  }
}

void run_pass(SegmentationModel* seg, const GrowRules& rules) {
  seg->heap->heapSize = 0;
  seg->heap->elementCount = 0;
  if (seg->height <= 2) return;
  seed(seg, rules);
  grow(seg, rules);
}

}  // namespace

int32_t CS_DistanceLab(int32_t L, int32_t a, int32_t b, const uint8_t* pixel) {
  // The differences are exact in double, and so is the sum whenever it fits in 32 bits: the result
  // equals floor(dL^2 / 8) + da^2 + db^2. Only means far outside 0 ... 255 leave that range, and such
  // a distance comes out as INT32_MIN like every out-of-range conversion of the library.
  const double dl = static_cast<double>(static_cast<int64_t>(L) - pixel[0]);
  const double da = static_cast<double>(static_cast<int64_t>(a) - pixel[1]);
  const double db = static_cast<double>(static_cast<int64_t>(b) - pixel[2]);
  return sty::truncate_to_int32(0.125 * dl * dl + da * da + db * db);
}

void CS_GrowByColor(SegmentationModel* seg, int32_t threshold) {
  // Every word 0x0F0F0F0F = 252645135, above any distance of two Lab pixels (at most 138178).
  std::memset(seg->bestDistance, 0x0F, sty::segment::plane_size(seg->width, seg->height) * 4);
  run_pass(seg, GrowRules{true, threshold});
}

// bestDistance is left as the first pass ended it: every pixel still unlabelled has not been
// offered anything yet.
void CS_GrowByColorFinal(SegmentationModel* seg) { run_pass(seg, GrowRules{false, 0}); }
