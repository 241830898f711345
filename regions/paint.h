// Painting of the reduced frame in parts, for the pipeline's workers.
#ifndef STY_REGIONS_PAINT_H_
#define STY_REGIONS_PAINT_H_

#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::regions {

// CS_LoadMeanColorData in parts: part part of parts paints its band of the rows; the parts may run
// in any order or at once.
void paint_part(const StylizationModel* style, const SegmentationModel* seg, int32_t part,
                int32_t parts);

}  // namespace sty::regions

#endif  // STY_REGIONS_PAINT_H_
