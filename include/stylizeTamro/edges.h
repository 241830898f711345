/* Edge weight curve, adaptive darkening of the output along the input's edges, threshold estimate.
 */
#ifndef STY_EDGES_H_
#define STY_EDGES_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* Fills the 256 entries of style->edgeMapArray with a falling sigmoid whose midpoint (weight 127)
 * is entry threshold; entry 255 is 0. Any threshold stays inside the table: below 0 every entry
 * lies on the lower half, above 256 on the upper. */
STY_API void CS_ComputeEdgeMapArray(StylizationModel* style, int32_t threshold);

/* 3-tap smoothing (72, 111, 72) >> 8 of a width x height plane into dst (distinct), horizontal then
 * vertical in place, borders copied from the row or column inside. Needs at least 3 x 3. */
STY_API void CS_GaussianSmooth(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* Darkens the width x height luma plane of out by the curve, indexed by each pixel's edge strength
 * in the luma of frame normalised to the frame's strongest edge. Chroma is not touched; smoothLuma
 * and edgeStrength are rewritten. Needs edgeMapArray filled and at least 3 x 3 pixels. */
STY_API void CS_AdapativeEdge(const StylizationModel* style, const uint8_t* frame, uint8_t* out);

/* 90th percentile (0 ... 255) of the frame's edge strengths rescaled to its strongest edge. Uses
 * the model's smoothLuma and edgeStrength as work buffers. */
STY_API int32_t CS_ComputeStylizationThershold(const StylizationModel* style, const uint8_t* frame);

/* floor(256 / i) for i >= 2; entry 0 is 1, entry 1 is 255. */
extern STY_API const uint8_t MAX_DIST_Table[256];
/* Smoothing weights 72, 111, 72 (sum 255). */
extern STY_API const int32_t Gaussion_Tem[3];

STY_EXTERN_C_END

#endif /* STY_EDGES_H_ */
