// What CS_CreateTrappedballSegmentation leaves behind, for those who create one.
#ifndef STY_SEGMENT_SEGMENTATION_MODEL_H_
#define STY_SEGMENT_SEGMENTATION_MODEL_H_

#include "stylizeTamro/types.h"

namespace sty {

// False when an allocation failed: the model then lacks some arrays and must only be cleared.
inline bool segmentation_model_complete(const SegmentationModel* s) {
  return s->color && s->lab && s->edgeMask && s->regions && s->reindexTable && s->labels &&
         s->regionSizes && s->integral && s->regionColor && s->fifo && s->heap && s->ballMask &&
         s->blockMask && s->bestDistance && s->regionHsv && s->regionStyled;
}

}  // namespace sty

#endif  // STY_SEGMENT_SEGMENTATION_MODEL_H_
