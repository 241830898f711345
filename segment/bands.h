// How the segmentation's order-free scans split a frame among the workers.
#ifndef STY_SEGMENT_BANDS_H_
#define STY_SEGMENT_BANDS_H_

#include <algorithm>
#include <cstdint>

#include "base/workers.h"

namespace sty::segment {

// Most bands a scan takes: what each band found waits for the caller in a fixed array.
constexpr int32_t kMaxBands = 64;

// Bands of a scan over rows rows on the workers (null: one band, on the caller): as many as the
// pipeline's passes take, and no more than there are rows.
inline int32_t scan_bands(const Workers* workers, int32_t rows) {
  if (!workers) return 1;
  return std::max(1, std::min({band_count(*workers), kMaxBands, rows}));
}

// Runs part(p) for p = 0 ... bands - 1 on the workers, or on the caller when there is one band
// (workers may then be null).
template <typename Part>
void for_each_band(Workers* workers, int32_t bands, const Part& part) {
  if (bands == 1) {
    part(0);
  } else {
    for_each_part(workers, bands, part);
  }
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_BANDS_H_
