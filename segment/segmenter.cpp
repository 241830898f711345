// The segmentation driver, the renumbering of regions and their mean colours.
#include "segment/segmenter.h"

#include <algorithm>
#include <cstring>

#include "segment/ball_flood.h"
#include "segment/bands.h"
#include "segment/lab_records.h"
#include "segment/label_capacity.h"
#include "segment/label_runs.h"
#include "segment/plane.h"
#include "segment/region_grow.h"
#include "segment/region_mean.h"
#include "segment/region_record.h"
#include "stylizeTamro/segment.h"

const int32_t RadiusArray[2] = {4, 1};

namespace {

using sty::segment::apply_runs;
using sty::segment::band_runs;
using sty::segment::BandRuns;
using sty::segment::record_runs;

// Adds the Lab bytes of pixels i ... end - 1 to the records of their labels, a run at a time.
void add_lab_runs(SegmentationModel* seg, size_t i, size_t end) {
  const int32_t* labels = seg->labels;
  const uint8_t* lab = seg->lab;
  RegionColorModel* regions = seg->regions;
  while (i < end) {
    const int32_t label = labels[i];
    const size_t start = i;
    int32_t s0 = 0, s1 = 0, s2 = 0;
    do {
      const uint8_t* pixel = lab + 3 * i;
      s0 += pixel[0];
      s1 += pixel[1];
      s2 += pixel[2];
      ++i;
    } while (i < end && labels[i] == label);
    if (label == 0) continue;
    RegionColorModel& region = regions[label];
    region.labSum[0] += s0;
    region.labSum[1] += s1;
    region.labSum[2] += s2;
    region.pixelCount += static_cast<int32_t>(i - start);
  }
}

// Whether one band records its runs as the bands do, over seg->integral and seg->bestDistance: in
// the pipeline's passes (workers, one thread or more) when recording pays. The exported passes
// (no workers) leave those planes as their own steps left them.
bool records_on_one_thread(const sty::Workers* workers) {
  return workers && sty::segment::recording_runs_pays();
}

// Adds up what bands recorded, in band order, each band's pixels past its room scanned here.
void add_carried_runs(SegmentationModel* seg, const BandRuns* runs, int32_t bands) {
  RegionColorModel* regions = seg->regions;
  for (int32_t p = 0; p < bands; ++p) {
    apply_runs(runs[p], [&](int32_t label, int32_t count, const int32_t* sums) {
      if (label == 0) return;
      RegionColorModel& region = regions[label];
      region.labSum[0] += sums[0];
      region.labSum[1] += sums[1];
      region.labSum[2] += sums[2];
      region.pixelCount += count;
    });
    add_lab_runs(seg, static_cast<size_t>(runs[p].resume), static_cast<size_t>(runs[p].end));
  }
}

// Rebuilds the Lab sums of the labels carried over from the previous frame, border pixels included.
// Records 0 ... P - 1 are cleared, and beyond them any record up to regionCount (within the
// capacity), so that a carried label at or above P starts from clean sums too. Records from
// clean_from up to P are known to be clear already. Arrays of less reach than P are cleared to
// their end. Returns whether the records were cleared. Sums do not depend on the order they are
// added in: the runs the carry-over recorded are added up (carried, when not null), or the bands
// record the runs of their rows and the caller adds them up. One band records them too when it
// runs in the pipeline (workers) and recording pays; otherwise it scans the labels itself.
bool rebuild_carried_regions(SegmentationModel* seg, int64_t clean_from, int64_t capacity,
                             const sty::segment::CarriedRuns* carried, sty::Workers* workers) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t n = sty::segment::plane_size(w, h);
  if (seg->regionCount == 0 || n == 0) return false;
  const int64_t last_carried = std::min<int64_t>(seg->regionCount, capacity);
  const auto pixels = static_cast<int64_t>(n);
  // Only the Lab sums and the count are cleared; the colour sums stay.
  RegionColorModel* regions = seg->regions;
  sty::segment::clear_lab_sums(regions,
                               static_cast<size_t>(std::min({pixels, clean_from, capacity + 1})));
  if (last_carried >= pixels) {
    sty::segment::clear_lab_sums(regions + n, static_cast<size_t>(last_carried + 1 - pixels));
  }
  if (carried) {
    add_carried_runs(seg, carried->band, carried->bands);
    return true;
  }
  const int32_t bands = sty::segment::scan_bands(workers, h);
  if (bands == 1 && !records_on_one_thread(workers)) {
    add_lab_runs(seg, 0, n);
    return true;
  }
  BandRuns runs[sty::segment::kMaxBands];
  sty::segment::for_each_band(workers, bands, [&](int32_t p) {
    const sty::Band band = sty::band_of(h, bands, p);
    const int64_t first = int64_t{band.first} * w, end = int64_t{band.last} * w;
    runs[p] = band_runs(seg, first, end);
    for (int64_t i = first; i < end; i += w) {
      if (!record_runs(seg->labels, seg->lab, i, i + w, &runs[p])) break;
    }
  });
  add_carried_runs(seg, runs, bands);
  return true;
}

// The renumbering's scan of interior rows from (x, y) to the end of row last_row - 1: old labels
// take new ones in raster order of their first interior pixel, and each region's colours are summed
// a run at a time. Only the table is read for the new labels, so clearing record n may safely
// overwrite the record of an old label still to come. kRelabel: the pixels take their new labels as
// they go (otherwise a later pass writes them from the table). Label 0 stays 0 and adds nowhere.
template <bool kRelabel>
void renumber_rows(SegmentationModel* seg, int32_t x, int32_t y, int32_t last_row, int32_t* count) {
  const int32_t w = seg->width;
  int32_t* labels = seg->labels;
  int32_t* table = seg->reindexTable;
  RegionColorModel* regions = seg->regions;
  const uint8_t* color = seg->color;
  for (; y < last_row; ++y, x = 1) {
    const int32_t row_end = y * w + w - 1;
    for (int32_t i = y * w + x; i < row_end;) {
      const int32_t old_label = labels[i];
      if (old_label == 0) {
        do ++i;
        while (i < row_end && labels[i] == 0);
        continue;
      }
      int32_t label = table[old_label];
      if (label == 0) {
        label = table[old_label] = ++*count;
        sty::segment::clear_color_statistics(&regions[label]);
      }
      const int32_t start = i;
      int32_t s0 = 0, s1 = 0, s2 = 0;
      do {
        const uint8_t* pixel = color + 3 * i;
        s0 += pixel[0];
        s1 += pixel[1];
        s2 += pixel[2];
        if (kRelabel) labels[i] = label;
        ++i;
      } while (i < row_end && labels[i] == old_label);
      RegionColorModel& region = regions[label];
      region.colorSum[0] += s0;
      region.colorSum[1] += s1;
      region.colorSum[2] += s2;
      region.pixelCount += i - start;
    }
  }
}

// Renumbering in bands: the bands record the runs of their interior rows, the caller numbers and
// sums them in raster order (scanning itself what a band had no room for), and, if relabel, the
// bands then give their pixels the new labels, a run at a time where they recorded runs. Labels 0
// keep table[0] = 0.
int32_t renumber_in_bands(SegmentationModel* seg, sty::Workers* workers, int32_t bands,
                          bool relabel) {
  const int32_t w = seg->width;
  const int32_t rows = seg->height - 2;
  BandRuns runs[sty::segment::kMaxBands];
  sty::segment::for_each_band(workers, bands, [&](int32_t p) {
    const sty::Band band = sty::band_of(rows, bands, p);
    runs[p] = band_runs(seg, int64_t{band.first + 1} * w, int64_t{band.last + 1} * w);
    for (int32_t y = band.first + 1; y < band.last + 1; ++y) {
      const int64_t row = int64_t{y} * w;
      if (!record_runs(seg->labels, seg->color, row + 1, row + w - 1, &runs[p])) break;
    }
  });
  int32_t count = 0;
  int32_t* table = seg->reindexTable;
  RegionColorModel* regions = seg->regions;
  for (int32_t p = 0; p < bands; ++p) {
    apply_runs(runs[p], [&](int32_t old_label, int32_t pixels, const int32_t* sums) {
      if (old_label == 0) return;
      int32_t label = table[old_label];
      if (label == 0) {
        label = table[old_label] = ++count;
        sty::segment::clear_color_statistics(&regions[label]);
      }
      RegionColorModel& region = regions[label];
      region.colorSum[0] += sums[0];
      region.colorSum[1] += sums[1];
      region.colorSum[2] += sums[2];
      region.pixelCount += pixels;
    });
    if (runs[p].resume < runs[p].end) {
      const auto resume = static_cast<int32_t>(runs[p].resume);
      renumber_rows<false>(seg, resume % w, resume / w, sty::band_of(rows, bands, p).last + 1,
                           &count);
    }
  }
  if (!relabel) return count;
  sty::segment::for_each_band(workers, bands, [&](int32_t p) {
    const sty::Band band = sty::band_of(rows, bands, p);
    const BandRuns& recorded = runs[p];
    int64_t r = 0;
    for (int32_t y = band.first + 1; y < band.last + 1; ++y) {
      int32_t* row = seg->labels + static_cast<size_t>(y) * static_cast<size_t>(w);
      if (int64_t{y} * w + 1 < recorded.resume) {
        for (int32_t x = 1; x < w - 1; ++r) {
          const auto pixels = static_cast<int32_t>(recorded.heads[2 * r + 1]);
          std::fill_n(row + x, pixels, table[recorded.heads[2 * r]]);
          x += pixels;
        }
      } else {
        for (int32_t x = 1; x < w - 1; ++x) row[x] = table[row[x]];
      }
    }
  });
  return count;
}

// CS_SegmentReIndex on a table of labels 0 ... capacity, with the entries from table_clear_from on
// known to be 0 already; in bands on the workers when there are any. Unless relabel, the pixels
// keep their old labels, the border included, for the caller to look up in the table.
void reindex(SegmentationModel* seg, int64_t table_clear_from, int64_t capacity,
             sty::Workers* workers, bool relabel) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  int32_t* labels = seg->labels;
  // Every label the frame can hold, up to the capacity, may be present before renumbering.
  const int64_t table_size = capacity + 1;
  const int64_t to_clear = std::min(table_size, table_clear_from);
  std::memset(seg->reindexTable, 0, static_cast<size_t>(to_clear) * sizeof(int32_t));

  const int32_t bands = w > 2 ? sty::segment::scan_bands(workers, h - 2) : 1;
  int32_t count = 0;
  if (bands > 1 || (w > 2 && h > 2 && records_on_one_thread(workers))) {
    count = renumber_in_bands(seg, workers, bands, relabel);
  } else if (relabel) {
    renumber_rows<true>(seg, 1, 1, h - 1, &count);
  } else {
    renumber_rows<false>(seg, 1, 1, h - 1, &count);
  }
  seg->regionCount = count;

  // The border takes the labels just inside it, columns first so that each corner gets the label of
  // its diagonal interior neighbour; border pixels add nothing to the sums.
  if (w >= 2) {
    for (int32_t y = 0; y < h; ++y) {
      labels[y * w] = labels[y * w + 1];
      labels[y * w + w - 1] = labels[y * w + w - 2];
    }
  }
  if (h >= 2) {
    for (int32_t x = 0; x < w; ++x) {
      labels[x] = labels[w + x];
      labels[(h - 1) * w + x] = labels[(h - 2) * w + x];
    }
  }
}

}  // namespace

namespace sty::segment {

bool trapped_ball_segment(SegmentationModel* seg, OfferHeap* heap, ClearFrom* clear,
                          LabelRoom* room, Workers* workers, const Handover& handover) {
  LabelRoom full = full_label_room(seg->width, seg->height);
  if (!room) room = &full;
  const bool cleared =
      rebuild_carried_regions(seg, clear->records, room->capacity, handover.carried, workers);
  bool complete = grow_by_color(seg, heap, kGrowThreshold, workers);
  complete &= fill_balls(seg, RadiusArray[0], room, workers);
  complete &= fill_balls(seg, RadiusArray[1], room, workers);
  complete &= grow_by_color_final(seg, heap, workers, handover.aside);
  // The steps write the records of labels up to the region count only, renumbering included (it
  // numbers at most that many regions), and the renumbering the table entries of those labels.
  const int64_t written_to = std::max<int64_t>(seg->regionCount, 0);
  reindex(seg, clear->table, room->capacity, workers, !handover.relabel_later);
  ClearFrom next{written_to + 1, written_to + 1};
  if (!cleared) {
    next.records = clear->records == INT64_MAX ? INT64_MAX : std::max(clear->records, next.records);
  }
  *clear = next;
  return complete;
}

}  // namespace sty::segment

void CS_TrappedBallSegment(SegmentationModel* seg) {
  sty::segment::ClearFrom nothing_clear = sty::segment::kNothingClear;
  sty::segment::trapped_ball_segment(seg, nullptr, &nothing_clear, nullptr, nullptr);
}

void CS_SegmentReIndex(SegmentationModel* seg) {
  reindex(seg, INT64_MAX, sty::label_capacity(seg->width, seg->height), nullptr, true);
}

void CS_ComputeAveColor(SegmentationModel* seg) {
  for (int32_t i = 0; i < seg->regionCount; ++i) {
    const RegionColorModel& region = seg->regions[i + 1];
    const int32_t scale = sty::segment::mean_scale(region.pixelCount);
    for (int k = 0; k < 3; ++k) {
      seg->regionColor[3 * i + k] =
          static_cast<uint8_t>(sty::segment::scaled_mean(region.colorSum[k], scale));
    }
    seg->regionSizes[i] = region.pixelCount;
  }
}
