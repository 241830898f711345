// Clearing the Lab statistics of region records. Kept out of line: the pass is bound by memory, and
// the record loop stays plain scalar code (a vector version measured slower).
#include "segment/lab_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "segment/region_record.h"

namespace sty::segment {

void clear_lab_sums(RegionColorModel* records, size_t count) {
  // Records tested together before any is written: a clean block costs one branch.
  constexpr size_t kBlock = 8;
  for (size_t first = 0; first < count; first += kBlock) {
    RegionColorModel* block = records + first;
    const size_t size = std::min(kBlock, count - first);
    int32_t any = 0;
    for (size_t r = 0; r < size; ++r) {
      any |= block[r].labSum[0] | block[r].labSum[1] | block[r].labSum[2] | block[r].pixelCount;
    }
    if (any == 0) continue;
    for (size_t r = 0; r < size; ++r) {
      clear_lab_statistics(&block[r]);
    }
  }
}

bool room_for_label(SegmentationModel* seg, LabelRoom* room, int64_t label, bool* out_of_memory) {
  *out_of_memory = false;
  if (label <= room->capacity) return true;
  const int64_t limit = label_capacity(seg->width, seg->height);
  if (!room->grows || label > limit) return false;
  const int64_t capacity = std::min(std::max(2 * room->capacity, label), limit);
  const auto entries = static_cast<size_t>(capacity + 1);
  const auto kept = static_cast<size_t>(room->capacity + 1);
  // Each array is replaced only once it has grown, so that a failure leaves both usable.
  void* regions = std::realloc(seg->regions, entries * sizeof(RegionColorModel));
  if (!regions) {
    *out_of_memory = true;
    return false;
  }
  seg->regions = static_cast<RegionColorModel*>(regions);
  std::memset(seg->regions + kept, 0, (entries - kept) * sizeof(RegionColorModel));
  void* table = std::realloc(seg->reindexTable, entries * sizeof(int32_t));
  if (!table) {
    *out_of_memory = true;
    return false;
  }
  seg->reindexTable = static_cast<int32_t*>(table);
  std::memset(seg->reindexTable + kept, 0, (entries - kept) * sizeof(int32_t));
  room->capacity = capacity;
  return true;
}

}  // namespace sty::segment
