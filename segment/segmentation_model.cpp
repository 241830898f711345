// Creation and release of the SegmentationModel, and the region statistics records.
#include <cstddef>
#include <cstdlib>

#include "base/alloc.h"
#include "segment/label_capacity.h"
#include "segment/region_record.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SegmentationModel) == 76);
static_assert(offsetof(SegmentationModel, regions) == 20);
static_assert(offsetof(SegmentationModel, regionCount) == 28);
static_assert(offsetof(SegmentationModel, fifo) == 48);
static_assert(offsetof(SegmentationModel, regionStyled) == 72);
static_assert(sizeof(RegionColorModel) == 28);
static_assert(offsetof(RegionColorModel, pixelCount) == 24);
#endif

void CS_CreateTrappedballSegmentation(SegmentationModel* seg, int32_t width, int32_t height) {
  const int64_t p = static_cast<int64_t>(width) * height;
  const int64_t labels = sty::label_capacity(width, height) + 1;  // labels 0 ... capacity
  seg->width = width;
  seg->height = height;

  seg->color = static_cast<uint8_t*>(sty::alloc_array(p * 3, 1));
  seg->lab = static_cast<uint8_t*>(sty::alloc_array(p * 3, 1));
  seg->edgeMask = static_cast<uint8_t*>(sty::alloc_array(p, 1));
  seg->labels = static_cast<int32_t*>(sty::alloc_array(p, sizeof(int32_t)));
  seg->integral = static_cast<uint32_t*>(sty::alloc_array(p, sizeof(uint32_t)));
  seg->regionColor = static_cast<uint8_t*>(sty::alloc_array(p * 3, 1));
  seg->regionSizes = static_cast<int32_t*>(sty::alloc_array(p, sizeof(int32_t)));
  // The region records start clear, as the first frame's partial clears assume of them.
  seg->regions =
      static_cast<RegionColorModel*>(sty::alloc_zeroed_array(labels, sizeof(RegionColorModel)));
  seg->reindexTable = static_cast<int32_t*>(sty::alloc_array(labels, sizeof(int32_t)));
  seg->fifo = create_NQ(0);
  seg->heap = create_PQ(0);
  seg->ballMask = static_cast<uint8_t*>(sty::alloc_array(p, 1));
  seg->blockMask = static_cast<uint8_t*>(sty::alloc_array(p, 1));
  seg->bestDistance = static_cast<int32_t*>(sty::alloc_array(p, sizeof(int32_t)));
  seg->regionHsv = static_cast<uint8_t*>(sty::alloc_array(p * 3, 1));
  seg->regionStyled = static_cast<uint8_t*>(sty::alloc_array(p * 3, 1));
}

void CS_ClearSegmentationModel(SegmentationModel* seg) {
  destroy_NQ(seg->fifo);
  destroy_PQ(seg->heap);
  std::free(seg->color);
  std::free(seg->lab);
  std::free(seg->edgeMask);
  std::free(seg->regionColor);
  std::free(seg->labels);
  std::free(seg->integral);
  std::free(seg->regionSizes);
  std::free(seg->regions);
  std::free(seg->reindexTable);
  std::free(seg->ballMask);
  std::free(seg->blockMask);
  std::free(seg->bestDistance);
  std::free(seg->regionHsv);
  std::free(seg->regionStyled);
}

void CS_InitLabmodel(RegionColorModel* record) { sty::segment::clear_lab_statistics(record); }

void CS_Initrgbmodel(RegionColorModel* record) { sty::segment::clear_color_statistics(record); }

void CS_AddLabColor(RegionColorModel* record, const uint8_t* pixel) {
  sty::segment::add_lab_color(record, pixel);
}

void CS_AddRGBColor(RegionColorModel* record, const uint8_t* pixel) {
  sty::segment::add_color(record, pixel);
}
