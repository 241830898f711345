// The statistics of one region record, defined once: the exported CS_InitLabmodel,
// CS_Initrgbmodel, CS_AddLabColor and CS_AddRGBColor forward here, and the segmentation's passes
// call these inline, once per pixel.
#ifndef STY_SEGMENT_REGION_RECORD_H_
#define STY_SEGMENT_REGION_RECORD_H_

#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::segment {

// labSum and pixelCount to 0; colorSum stays.
inline void clear_lab_statistics(RegionColorModel* record) {
  record->labSum[0] = record->labSum[1] = record->labSum[2] = 0;
  record->pixelCount = 0;
}

// colorSum and pixelCount to 0; labSum stays.
inline void clear_color_statistics(RegionColorModel* record) {
  record->colorSum[0] = record->colorSum[1] = record->colorSum[2] = 0;
  record->pixelCount = 0;
}

// One more pixel: its three Lab bytes (unsigned) onto labSum. Both kinds of sum share pixelCount.
inline void add_lab_color(RegionColorModel* record, const uint8_t* pixel) {
  record->labSum[0] += pixel[0];
  record->labSum[1] += pixel[1];
  record->labSum[2] += pixel[2];
  ++record->pixelCount;
}

// One more pixel: its three colour bytes (unsigned) onto colorSum.
inline void add_color(RegionColorModel* record, const uint8_t* pixel) {
  record->colorSum[0] += pixel[0];
  record->colorSum[1] += pixel[1];
  record->colorSum[2] += pixel[2];
  ++record->pixelCount;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_REGION_RECORD_H_
