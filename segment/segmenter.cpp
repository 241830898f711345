// The segmentation driver, the renumbering of regions and their mean colours.
#include <algorithm>
#include <cstring>

#include "segment/plane.h"
#include "segment/region_mean.h"
#include "stylize/label_capacity.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

const int32_t RadiusArray[2] = {4, 1};

namespace {

constexpr int32_t kGrowThreshold = 90;

// Rebuilds the Lab sums of the labels carried over from the previous frame, border pixels included.
// Records 0 ... P - 1 are cleared, and beyond them any record up to regionCount (within the
// capacity), so that a carried label at or above P starts from clean sums too.
void rebuild_carried_regions(SegmentationModel* seg) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t n = sty::segment::plane_size(w, h);
  if (seg->regionCount == 0 || n == 0) return;
  const int64_t last_carried = std::min<int64_t>(seg->regionCount, sty::label_capacity(w, h));
  const int64_t records = std::max<int64_t>(static_cast<int64_t>(n), last_carried + 1);
  // Only the Lab sums and the count are cleared; the colour sums stay. Most records are clean
  // from the frame before, and are left unwritten.
  for (RegionColorModel *r = seg->regions, *end = seg->regions + records; r != end; ++r) {
    if ((r->labSum[0] | r->labSum[1] | r->labSum[2] | r->pixelCount) == 0) continue;
    r->labSum[0] = r->labSum[1] = r->labSum[2] = 0;
    r->pixelCount = 0;
  }
  const int32_t* labels = seg->labels;
  const uint8_t* lab = seg->lab;
  for (size_t i = 0; i < n; ++i) {
    const int32_t label = labels[i];
    if (label == 0) continue;
    RegionColorModel& region = seg->regions[label];
    region.labSum[0] += lab[3 * i];
    region.labSum[1] += lab[3 * i + 1];
    region.labSum[2] += lab[3 * i + 2];
    ++region.pixelCount;
  }
}

}  // namespace

void CS_TrappedBallSegment(SegmentationModel* seg) {
  rebuild_carried_regions(seg);
  CS_GrowByColor(seg, kGrowThreshold);
  CS_SegmentFillball(seg, RadiusArray[0]);
  CS_SegmentFillball(seg, RadiusArray[1]);
  CS_GrowByColorFinal(seg);
  CS_SegmentReIndex(seg);
}

void CS_SegmentReIndex(SegmentationModel* seg) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  int32_t* labels = seg->labels;
  // Every label the frame can hold, up to the capacity, may be present before renumbering.
  const int64_t table_size = sty::label_capacity(w, h) + 1;
  std::memset(seg->reindexTable, 0, static_cast<size_t>(table_size) * sizeof(int32_t));

  // New labels in raster order of each region's first interior pixel. Only the table is read here,
  // so clearing record n may safely overwrite the record of an old label still to come.
  int32_t count = 0;
  int32_t* table = seg->reindexTable;
  RegionColorModel* regions = seg->regions;
  const uint8_t* color = seg->color;
  for (int32_t y = 1; y < h - 1; ++y) {
    for (int32_t x = 1; x < w - 1; ++x) {
      const int32_t i = y * w + x;
      const int32_t old_label = labels[i];
      if (old_label == 0) continue;
      int32_t label = table[old_label];
      if (label == 0) {
        label = table[old_label] = ++count;
        RegionColorModel& fresh = regions[label];
        fresh.colorSum[0] = fresh.colorSum[1] = fresh.colorSum[2] = 0;
        fresh.pixelCount = 0;
      }
      labels[i] = label;
      RegionColorModel& region = regions[label];
      region.colorSum[0] += color[3 * i];
      region.colorSum[1] += color[3 * i + 1];
      region.colorSum[2] += color[3 * i + 2];
      ++region.pixelCount;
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
