// What CS_CreateStylizationModel leaves behind, for those who create one.
#ifndef STY_STYLIZE_STYLE_MODEL_H_
#define STY_STYLIZE_STYLE_MODEL_H_

#include "stylizeTamro/types.h"

namespace sty {

// False when an allocation failed: the model then lacks some arrays and must only be cleared.
inline bool style_model_complete(const StylizationModel* m) {
  return m->smallFrame && m->prevColor && m->edgeMapArray && m->prevLabels && m->paintedFrame &&
         m->smoothLuma && m->edgeStrength && m->xIndex && m->yIndex;
}

}  // namespace sty

#endif  // STY_STYLIZE_STYLE_MODEL_H_
