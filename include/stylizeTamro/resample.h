/* Point-sampling reduction, interpolating enlargement and box-filter resize of NV21 frames. */
#ifndef STY_RESAMPLE_H_
#define STY_RESAMPLE_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* ---- Reduction ----------------------------------------------------------------------------------- */

/* Point-samples the full-size NV21 frame (read only) into style->smallFrame through xIndex and
 * yIndex: reduced luma (i, j) = luma (xIndex[i], yIndex[j]); chroma pairs likewise on the chroma
 * plane. scaleShift 0 copies the frame. */
STY_API void CS_LoadStylizationModeldata(const StylizationModel* style, const uint8_t* frame);
/* Identical to CS_LoadStylizationModeldata; the frame API uses it for 176 x 144 frames. */
STY_API void CS_LoadStylizationModeldata_Qcif(const StylizationModel* style, const uint8_t* frame);

/* Point-samples one plane: step 1 for luma bytes, 2 for V/U pairs (sizes halved from the model). */
STY_API void CS_ShrinkData(const StylizationModel* style, const uint8_t* src, uint8_t* dst,
                           int32_t step);
/* Identical to CS_ShrinkData. */
STY_API void CS_ShrinkData_Qcif(const StylizationModel* style, const uint8_t* src, uint8_t* dst,
                                int32_t step);

/* ---- Enlargement --------------------------------------------------------------------------------- */

/* Enlarges style->paintedFrame by 2^scaleShift into the full NV21 frame out (width * height * 3 / 2
 * bytes): truncating linear blends, right edge replicated, reduced row r landing on row r*f + s. */
STY_API void CS_MagnifyData(const StylizationModel* style, uint8_t* out);
/* Identical to CS_MagnifyData; the frame API uses it for 176 x 144 frames. */
STY_API void CS_MagnifyData_Qcif(const StylizationModel* style, uint8_t* out);

/* Enlarges one plane of bytes from (width >> s) x (height >> s) to width x height. */
STY_API void CS_EnlargeOnechannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst);
/* Enlarges the interleaved V/U plane from (width/2 >> s) x (height/2 >> s) pairs to width/2 x height/2. */
STY_API void CS_EnlargeVUchannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst);

/* ---- Box-filter resize --------------------------------------------------------------------------- */

/* Reduces a semi-planar 4:2:0 frame by 2^shift, each output sample the truncated mean of a block of
 * 2^shift x 2^shift samples. The reduced chroma plane starts at (width * height) >> (2 * shift). */
STY_API void CS_ResizeYUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                              int32_t shift);
/* Block mean of a plane of width x height bytes. */
STY_API void CS_AverageYdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                             int32_t shift);
/* Block mean of a plane of width x height byte pairs, each byte of a pair on its own. */
STY_API void CS_AverageUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                              int32_t shift);

STY_EXTERN_C_END

#endif /* STY_RESAMPLE_H_ */
