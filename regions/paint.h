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

// The frame memory and, if paint, the painting, in parts over the same bands of rows that may run
// in any order or at once: each part stores its rows as the previous frame's (remember_rows; with
// relabel_and_remember_rows first unless new_labels is null), then paints them. finish_remembering
// follows.
void remember_and_paint_part(StylizationModel* style, SegmentationModel* seg,
                             const int32_t* new_labels, bool paint, int32_t part, int32_t parts);

}  // namespace sty::regions

#endif  // STY_REGIONS_PAINT_H_
