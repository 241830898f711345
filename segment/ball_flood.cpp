// The flood fill of the trapped-ball fill, as connected components: the runs of pixels that may
// start a region are joined with the runs they touch in the row above, and each set of joined runs
// is one area. An area's label follows from the raster order of its first pixel alone and its sums
// are integer sums, so runs found in bands give the labels and records that flooding one area after
// another from its first pixel gives.
#include "segment/ball_flood.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/workers.h"
#include "segment/ball_fill.h"
#include "segment/bands.h"
#include "segment/lab_records.h"
#include "segment/label_capacity.h"
#include "segment/plane.h"
#include "segment/queues.h"
#include "stylizeTamro/segment.h"

namespace {

// The runs, in raster order, three fifo items each: {first pixel, pixel after the last}, {link, sum
// of L}, {sum of a, sum of b}, pixels as indices y * w + x. The links make a union-find over the
// runs: a run's link is a run found before it, or itself at a root, so the root of a set of joined
// runs is its first run and holds the area's first pixel. Once the areas are numbered, a run's link
// holds its label instead.
struct Runs {
  NQItem* items;
  NQItem& item(int32_t run, int32_t k) const { return items[3 * static_cast<size_t>(run) + k]; }
  int32_t& first(int32_t run) const { return item(run, 0).x; }
  int32_t& end(int32_t run) const { return item(run, 0).y; }
  int32_t& link(int32_t run) const { return item(run, 1).x; }
  int32_t& sum_l(int32_t run) const { return item(run, 1).y; }
  int32_t& sum_a(int32_t run) const { return item(run, 2).x; }
  int32_t& sum_b(int32_t run) const { return item(run, 2).y; }
};

// The runs that one band of rows found, in the slots begin ... limit - 1 of the store.
struct BandRuns {
  int32_t begin;
  int32_t limit;
  int32_t end;             // after the last run found
  int32_t first_row_end;   // after the runs of the band's first row
  int32_t last_row_begin;  // the first run of the band's last row
  bool complete;           // false when the band had no slot left for a run
};

int32_t find_root(const Runs& runs, int32_t run) {
  while (runs.link(run) != run) {
    // Halving the path on the way keeps later searches short; links still point to earlier runs.
    runs.link(run) = runs.link(runs.link(run));
    run = runs.link(run);
  }
  return run;
}

// Joins the sets of two runs under the earlier root.
void unite(const Runs& runs, int32_t a, int32_t b) {
  a = find_root(runs, a);
  b = find_root(runs, b);
  runs.link(std::max(a, b)) = std::min(a, b);
}

// Unites each run of above ... above_end - 1, one row, with every run of below ... below_end - 1,
// the next row, that shares a column with it.
void join_rows(const Runs& runs, int32_t above, int32_t above_end, int32_t below, int32_t below_end,
               int32_t width) {
  while (above < above_end && below < below_end) {
    // The run above, a row down: its pixels over those of the run below.
    const int32_t first = runs.first(above) + width;
    const int32_t end = runs.end(above) + width;
    if (first < runs.end(below) && runs.first(below) < end) unite(runs, above, below);
    // The run that ends first touches no later run of the other row.
    if (end < runs.end(below)) {
      ++above;
    } else {
      ++below;
    }
  }
}

// Finds the runs of pixels with ballMask != 0 and label 0 in rows first_row ... last_row - 1, in
// order, sums their Lab bytes, and joins those that touch within the band.
void find_band_runs(const SegmentationModel* seg, const Runs& runs, int32_t first_row,
                    int32_t last_row, BandRuns* band) {
  const int32_t w = seg->width;
  const uint8_t* ball = seg->ballMask;
  const int32_t* labels = seg->labels;
  const uint8_t* lab = seg->lab;
  const sty::segment::FindSeedFn find_seed = sty::segment::ball_fill_kernels().find_seed;
  int32_t run = band->begin;
  int32_t above = run, above_end = run;
  for (int32_t y = first_row; y < last_row; ++y) {
    const int32_t row = y * w;
    const int32_t row_begin = run;
    for (int32_t x = 0;;) {
      x += find_seed(ball + row + x, labels + row + x, w - x);
      if (x >= w) break;
      if (run == band->limit) {
        band->complete = false;
        return;
      }
      const int32_t first = row + x;
      int32_t l = 0, a = 0, b = 0;
      do {
        const uint8_t* pixel = lab + 3 * static_cast<size_t>(row + x);
        l += pixel[0];
        a += pixel[1];
        b += pixel[2];
        ++x;
      } while (x < w && ball[row + x] != 0 && labels[row + x] == 0);
      runs.first(run) = first;
      runs.end(run) = row + x;
      runs.link(run) = run;
      runs.sum_l(run) = l;
      runs.sum_a(run) = a;
      runs.sum_b(run) = b;
      ++run;
    }
    if (y == first_row) band->first_row_end = run;
    join_rows(runs, above, above_end, row_begin, run, w);
    above = row_begin;
    above_end = run;
  }
  band->end = run;
  band->last_row_begin = above;
  band->complete = true;
}

// Finds the runs of every band, each band in per_row slots for each of its rows. False when the
// fifo cannot hold them or a band ran out of slots.
bool find_runs(SegmentationModel* seg, sty::Workers* workers, int32_t bands, int32_t per_row,
               BandRuns* found) {
  const int32_t h = seg->height;
  const int64_t slots = int64_t{per_row} * h;
  if (slots > INT32_MAX / 3 || !sty::segment::reserve_nq(seg->fifo, 3 * slots)) return false;
  const Runs runs{seg->fifo->items};
  sty::segment::for_each_band(workers, bands, [&](int32_t p) {
    const sty::Band rows = sty::band_of(h, bands, p);
    BandRuns& band = found[p];
    band.begin = rows.first * per_row;
    band.limit = rows.last * per_row;
    find_band_runs(seg, runs, rows.first, rows.last, &band);
  });
  return std::all_of(found, found + bands, [](const BandRuns& band) { return band.complete; });
}

// Numbers the areas in the raster order of their first runs, from regionCount + 1, and sets their
// records from the sums of their runs. A run that is not a root links to an earlier run, whose link
// holds its label by then. Numbering stops at the first area the room cannot take: that area and
// all after it stay unlabelled (label 0). False when the room could not grow.
bool number_areas(SegmentationModel* seg, const Runs& runs, const BandRuns* found, int32_t bands,
                  sty::LabelRoom* room) {
  bool numbering = true;
  bool out_of_memory = false;
  for (int32_t p = 0; p < bands; ++p) {
    for (int32_t run = found[p].begin; run < found[p].end; ++run) {
      const int32_t link = runs.link(run);
      const int32_t pixels = runs.end(run) - runs.first(run);
      if (link != run) {
        const int32_t label = runs.link(run) = runs.link(link);
        if (label == 0) continue;
        RegionColorModel& region = seg->regions[label];
        region.labSum[0] += runs.sum_l(run);
        region.labSum[1] += runs.sum_a(run);
        region.labSum[2] += runs.sum_b(run);
        region.pixelCount += pixels;
        continue;
      }
      numbering = numbering && sty::segment::room_for_label(
                                   seg, room, int64_t{seg->regionCount} + 1, &out_of_memory);
      if (!numbering) {
        runs.link(run) = 0;
        continue;
      }
      const int32_t label = runs.link(run) = ++seg->regionCount;
      // The record starts from these sums; its colour sums stay as they are.
      RegionColorModel& region = seg->regions[label];
      region.labSum[0] = runs.sum_l(run);
      region.labSum[1] = runs.sum_a(run);
      region.labSum[2] = runs.sum_b(run);
      region.pixelCount = pixels;
    }
  }
  return !out_of_memory;
}

}  // namespace

namespace sty::segment {

bool flood_balls(SegmentationModel* seg, LabelRoom* room, Workers* workers) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  Reset_NQ(seg->fifo);
  // A label must lie in 1 ... capacity; a negative count would give labels 0 and below.
  if (plane_size(w, h) == 0 || seg->regionCount < 0) return true;
  LabelRoom full = full_label_room(w, h);
  if (!room) room = &full;
  const int32_t bands = scan_bands(workers, h);
  BandRuns found[kMaxBands];
  // Slots for a run every third pixel first: the fifo a context reserves holds them, and real
  // frames use far fewer (a 1080p photo, a run for every 40 pixels). When a band runs out, all
  // bands find their runs again in slots for the most runs a row can hold.
  if (!find_runs(seg, workers, bands, std::max(1, w / 3), found) &&
      !find_runs(seg, workers, bands, w - w / 2, found)) {
    return false;
  }
  const Runs runs{seg->fifo->items};
  for (int32_t p = 1; p < bands; ++p) {
    join_rows(runs, found[p - 1].last_row_begin, found[p - 1].end, found[p].begin,
              found[p].first_row_end, w);
  }
  const bool numbered = number_areas(seg, runs, found, bands, room);
  int32_t* labels = seg->labels;
  sty::segment::for_each_band(workers, bands, [&](int32_t p) {
    for (int32_t run = found[p].begin; run < found[p].end; ++run) {
      const int32_t label = runs.link(run);
      if (label != 0) std::fill(labels + runs.first(run), labels + runs.end(run), label);
    }
  });
  return numbered;
}

bool fill_balls(SegmentationModel* seg, int32_t radius, LabelRoom* room, Workers* workers) {
  mark_ball_mask(seg, radius, workers);
  return flood_balls(seg, room, workers);
}

}  // namespace sty::segment

void CS_SegmentFillball(SegmentationModel* seg, int32_t radius) {
  sty::segment::fill_balls(seg, radius, nullptr, nullptr);
}
