/* Creation and release of the two working records, and the region colour records. */
#ifndef STY_MODELS_H_
#define STY_MODELS_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* ---- Stylization model
 * --------------------------------------------------------------------------- */

/* Fills model for frames of width x height reduced by 2^scaleShift (0, 1 or 2) and allocates its
 * buffers, uninitialised; frameCount and prevRegionCount start at 0. A buffer whose allocation
 * failed is left NULL. */
STY_API void CS_CreateStylizationModel(StylizationModel* model, int32_t width, int32_t height,
                                       int32_t scaleShift);

/* Releases every non-NULL buffer of model; the record and its fields are left as they are. */
STY_API void CS_ClearStyModel(StylizationModel* model);

/* ---- Segmentation model
 * -------------------------------------------------------------------------- */

/* Fills seg for a reduced frame of width x height and allocates its buffers (uninitialised, but the
 * region records cleared) and both queues with their default capacity. regionCount is not set. A
 * failed allocation leaves NULL. */
STY_API void CS_CreateTrappedballSegmentation(SegmentationModel* seg, int32_t width,
                                              int32_t height);

/* Destroys the queues and releases every non-NULL buffer of seg; fields are left as they are. */
STY_API void CS_ClearSegmentationModel(SegmentationModel* seg);

/* ---- Region colour records
 * ----------------------------------------------------------------------- */

/* Clears labSum and pixelCount; colorSum is kept. */
STY_API void CS_InitLabmodel(RegionColorModel* record);

/* Clears colorSum and pixelCount; labSum is kept. */
STY_API void CS_Initrgbmodel(RegionColorModel* record);

/* Adds the 3 unsigned bytes of one Lab pixel to labSum and 1 to pixelCount. */
STY_API void CS_AddLabColor(RegionColorModel* record, const uint8_t* pixel);

/* Adds the 3 unsigned bytes of one colour pixel to colorSum and 1 to pixelCount. */
STY_API void CS_AddRGBColor(RegionColorModel* record, const uint8_t* pixel);

STY_EXTERN_C_END

#endif /* STY_MODELS_H_ */
