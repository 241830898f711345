// Recording of label runs in bands.
#include "segment/label_runs.h"

namespace sty::segment {

BandRuns band_runs(SegmentationModel* seg, int64_t first_pixel, int64_t end_pixel) {
  return {seg->integral + first_pixel,
          seg->bestDistance + first_pixel,
          (end_pixel - first_pixel) / 3,
          0,
          end_pixel,
          end_pixel};
}

bool record_runs(const int32_t* labels, const uint8_t* bytes, int64_t i, int64_t end,
                 BandRuns* runs) {
  while (i < end) {
    const int32_t label = labels[i];
    const int64_t start = i;
    if (label == 0) {
      do ++i;
      while (i < end && labels[i] == 0);
      continue;
    }
    if (runs->count == runs->capacity) {
      runs->resume = start;
      return false;
    }
    // A run's sums stay below 255 * P, within 32 bits.
    int32_t s0 = 0, s1 = 0, s2 = 0;
    do {
      const uint8_t* pixel = bytes + 3 * i;
      s0 += pixel[0];
      s1 += pixel[1];
      s2 += pixel[2];
      ++i;
    } while (i < end && labels[i] == label);
    const int64_t r = runs->count++;
    runs->heads[2 * r] = static_cast<uint32_t>(label);
    runs->heads[2 * r + 1] = static_cast<uint32_t>(i - start);
    runs->sums[3 * r] = s0;
    runs->sums[3 * r + 1] = s1;
    runs->sums[3 * r + 2] = s2;
  }
  return true;
}

}  // namespace sty::segment
