// The segmentation driver, the renumbering of regions and their mean colours.
#include "segment/segmenter.h"

#include <algorithm>
#include <cstring>

#include "segment/ball_fill.h"
#include "segment/lab_records.h"
#include "segment/plane.h"
#include "segment/region_grow.h"
#include "segment/region_mean.h"
#include "segment/region_record.h"
#include "segment/label_capacity.h"
#include "stylizeTamro/segment.h"

const int32_t RadiusArray[2] = {4, 1};

namespace {

// Rebuilds the Lab sums of the labels carried over from the previous frame, border pixels included.
// Records 0 ... P - 1 are cleared, and beyond them any record up to regionCount (within the
// capacity), so that a carried label at or above P starts from clean sums too. Records from
// clean_from up to P are known to be clear already. Arrays of less reach than P are cleared to
// their end. Returns whether the records were cleared.
bool rebuild_carried_regions(SegmentationModel* seg, int64_t clean_from, int64_t capacity) {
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
  // Runs of one label are summed in registers: one record update per run, not per pixel. A run's
  // sums stay below 255 * P, within 32 bits.
  const int32_t* labels = seg->labels;
  const uint8_t* lab = seg->lab;
  for (size_t i = 0; i < n;) {
    const int32_t label = labels[i];
    const size_t start = i;
    int32_t s0 = 0, s1 = 0, s2 = 0;
    do {
      const uint8_t* pixel = lab + 3 * i;
      s0 += pixel[0];
      s1 += pixel[1];
      s2 += pixel[2];
      ++i;
    } while (i < n && labels[i] == label);
    if (label == 0) continue;
    RegionColorModel& region = regions[label];
    region.labSum[0] += s0;
    region.labSum[1] += s1;
    region.labSum[2] += s2;
    region.pixelCount += static_cast<int32_t>(i - start);
  }
  return true;
}

// CS_SegmentReIndex on a table of labels 0 ... capacity, with the entries from table_clear_from on
// known to be 0 already.
void reindex(SegmentationModel* seg, int64_t table_clear_from, int64_t capacity) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  int32_t* labels = seg->labels;
  // Every label the frame can hold, up to the capacity, may be present before renumbering.
  const int64_t table_size = capacity + 1;
  const int64_t to_clear = std::min(table_size, table_clear_from);
  std::memset(seg->reindexTable, 0, static_cast<size_t>(to_clear) * sizeof(int32_t));

  // New labels in raster order of each region's first interior pixel. Only the table is read here,
  // so clearing record n may safely overwrite the record of an old label still to come.
  int32_t count = 0;
  int32_t* table = seg->reindexTable;
  RegionColorModel* regions = seg->regions;
  const uint8_t* color = seg->color;
  // A run of one old label within a row is renumbered with one table read, and its colours are
  // summed in registers (a run's sums stay below 255 * P). Label 0 stays 0 and adds nowhere.
  for (int32_t y = 1; y < h - 1; ++y) {
    const int32_t row_end = y * w + w - 1;
    for (int32_t i = y * w + 1; i < row_end;) {
      const int32_t old_label = labels[i];
      if (old_label == 0) {
        do ++i;
        while (i < row_end && labels[i] == 0);
        continue;
      }
      int32_t label = table[old_label];
      if (label == 0) {
        label = table[old_label] = ++count;
        sty::segment::clear_color_statistics(&regions[label]);
      }
      const int32_t start = i;
      int32_t s0 = 0, s1 = 0, s2 = 0;
      do {
        const uint8_t* pixel = color + 3 * i;
        s0 += pixel[0];
        s1 += pixel[1];
        s2 += pixel[2];
        labels[i] = label;
        ++i;
      } while (i < row_end && labels[i] == old_label);
      RegionColorModel& region = regions[label];
      region.colorSum[0] += s0;
      region.colorSum[1] += s1;
      region.colorSum[2] += s2;
      region.pixelCount += i - start;
    }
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
                          LabelRoom* room, Workers* workers) {
  LabelRoom full = full_label_room(seg->width, seg->height);
  if (!room) room = &full;
  const bool cleared = rebuild_carried_regions(seg, clear->records, room->capacity);
  bool complete = grow_by_color(seg, heap, kGrowThreshold, workers);
  complete &= fill_balls(seg, RadiusArray[0], room, workers);
  complete &= fill_balls(seg, RadiusArray[1], room, workers);
  complete &= grow_by_color_final(seg, heap, workers);
  // The steps write the records of labels up to the region count only, renumbering included (it
  // numbers at most that many regions), and the renumbering the table entries of those labels.
  const int64_t written_to = std::max<int64_t>(seg->regionCount, 0);
  reindex(seg, clear->table, room->capacity);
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
  reindex(seg, INT64_MAX, sty::label_capacity(seg->width, seg->height));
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
