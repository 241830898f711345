// Clearing the Lab statistics of region records. Kept out of line: the pass is bound by memory, and
// the record loop stays plain scalar code (a vector version measured slower).
#include "segment/lab_records.h"

#include <algorithm>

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
      block[r].labSum[0] = block[r].labSum[1] = block[r].labSum[2] = 0;
      block[r].pixelCount = 0;
    }
  }
}

}  // namespace sty::segment
