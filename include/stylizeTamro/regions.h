/* Label memory between frames, colour transfer by style and painting of the reduced frame. */
#ifndef STY_REGIONS_H_
#define STY_REGIONS_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* Squared distance of two 3-byte pixels, all bytes alike. */
STY_API int32_t CS_DistanceRGB(const uint8_t* a, const uint8_t* b);

/* Unless frameCount is 0 (first frame, or the counter wrapped): regionCount = prevRegionCount, and
 * every pixel whose colour lies within a squared distance of 99 of the previous frame's takes its
 * previous label; other labels are left as they are. */
STY_API void CS_PropagationLabel(const StylizationModel* style, SegmentationModel* seg);

/* Saves this frame's labels, region count and colour image for the next frame; frameCount + 1. */
STY_API void CS_DataPrepare(StylizationModel* style, const SegmentationModel* seg);

/* Restyles regionColor (regionCount mean colours weighted by regionSizes) by style 0 ... 8 and
 * leaves one (Y, V, U) triple per region in it; regionHsv and regionStyled are work buffers of
 * regionCount entries. Saturation goes to 0 for every region when the frame has no spread of
 * saturation or no region brighter than 32. Any other style index reads no table: the mean colours
 * are converted to triples unchanged. regionCount <= 0 leaves regionColor as it is. */
STY_API void CS_TransferColor(SegmentationModel* seg, int32_t style);

/* Paints style->paintedFrame as a reduced NV21 frame of smallWidth x smallHeight, each pixel in the
 * triple of its label L (entry L - 1 of regionColor); a 2 x 2 block takes the chroma of its
 * bottom-right pixel. A label outside 1 ... regionCount has no colour and is never looked up: such
 * a pixel shows style->smallFrame, so with no region at all the reduced frame comes out unchanged.
 */
STY_API void CS_LoadMeanColorData(const StylizationModel* style, const SegmentationModel* seg);

/* Hue map per style: 9 rows of 180 hues, read as one run of 1620 bytes. A hue of 180 reads the next
 * row's first entry, and for style 8 its own row's entry for hue 0. */
extern STY_API const uint8_t Default_HueMap[1620];
/* Per style: saturation target, value term and saturation spread. */
extern STY_API const float Default_aves[9];
extern STY_API const float Default_avev[9];
extern STY_API const float Default_radius[9];

STY_EXTERN_C_END

#endif /* STY_REGIONS_H_ */
