/* Point-sampling reduction, interpolating enlargement and box-filter resize of NV21 frames. */
#ifndef STY_RESAMPLE_H_
#define STY_RESAMPLE_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* ---- Reduction
 * ----------------------------------------------------------------------------------- */

/* Point-samples the full-size NV21 frame (read only, (3 * width * height) / 2 bytes) into
 * style->smallFrame through xIndex and yIndex: reduced luma (i, j) = luma (xIndex[i], yIndex[j]),
 * chroma pair (i, j) = chroma pair (xIndex[i], yIndex[j]), V and U kept in order, so a reduced 2 x
 * 2 block takes luma and chroma from the top-left corner of its full-size block. No filtering.
 * scaleShift 0 copies the frame. Writes the reduced luma plane and its (smallWidth >> 1) x
 * (smallHeight >> 1) chroma pairs, nothing else; reads stay inside the frame for every positive
 * size and scaleShift. A reduced side below 1 writes nothing. */
STY_API void CS_LoadStylizationModeldata(const StylizationModel* style, const uint8_t* frame);
/* Identical to CS_LoadStylizationModeldata (through CS_ShrinkData_Qcif); the frame API uses it for
 * 176 x 144 frames. */
STY_API void CS_LoadStylizationModeldata_Qcif(const StylizationModel* style, const uint8_t* frame);

/* Point-samples one plane, packed rows in and out: step 1 for luma bytes (width x height to
 * smallWidth x smallHeight), step 2 for V/U pairs (all three sizes halved). A step below 1 copies
 * nothing. */
STY_API void CS_ShrinkData(const StylizationModel* style, const uint8_t* src, uint8_t* dst,
                           int32_t step);
/* Identical to CS_ShrinkData. */
STY_API void CS_ShrinkData_Qcif(const StylizationModel* style, const uint8_t* src, uint8_t* dst,
                                int32_t step);

/* ---- Enlargement
 * --------------------------------------------------------------------------------- */

/* Enlarges style->paintedFrame (read only) by f = 2^scaleShift into the full NV21 frame out
 * (width * height * 3 / 2 bytes): luma first, then the chroma pairs at offset width * height.
 * scaleShift 0 copies (smallWidth * smallHeight * 3) >> 1 bytes. The enlarged picture lies
 * scaleShift rows below the input: reduced row r lands on row r * f + scaleShift, column i on i *
 * f. For width and height multiples of 2f every byte of out is written and all reads stay inside
 * the reduced frame. Other sizes are enlarged the same way with the last reduced column and row
 * repeated to the edges, so the luma plane and the width/2 x height/2 chroma pairs are still
 * written whole and nothing outside them. */
STY_API void CS_MagnifyData(const StylizationModel* style, uint8_t* out);
/* Identical to CS_MagnifyData; the frame API uses it for 176 x 144 frames. */
STY_API void CS_MagnifyData_Qcif(const StylizationModel* style, uint8_t* out);

/* Enlarges one plane of bytes from (width >> s) x (height >> s) to width x height, s = scaleShift,
 * both planes packed. Factors 2 and 4: a horizontal pass puts reduced row r on output row s + r *
 * f, sample i at column i * f with truncating blends after it (half blend (a >> 1) + (b >> 1); for
 * 4 also the three-quarter blends (a >> 1) + (a >> 2) + (b >> 2) either way) and the last sample
 * repeated to the right edge; a vertical pass in place fills the rows between with the same blends,
 * and the rows above the first and below the last reduced row copy them. scaleShift 0 copies the
 * plane; factors of 8 and more repeat every reduced sample over its block. Reads src, writes dst.
 */
STY_API void CS_EnlargeOnechannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst);
/* Enlarges the interleaved V/U plane from (width/2 >> s) x (height/2 >> s) pairs to width/2 x
 * height/2 pairs as CS_EnlargeOnechannel does; V blends only with V and U only with U. */
STY_API void CS_EnlargeVUchannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst);

/* ---- Box-filter resize
 * --------------------------------------------------------------------------- */

/* Reduces a semi-planar 4:2:0 frame by B = 2^shift, each output sample the truncated mean of a
 * B x B block of luma samples or of chroma pairs (each byte of a pair on its own, so either pair
 * order is kept). The luma plane goes to dst at offset 0, (width >> shift) x (height >> shift); the
 * chroma plane at (width * height) >> (2 * shift), (width/2 >> shift) x (height/2 >> shift) pairs,
 * contiguous with the luma only for sizes that are multiples of B (otherwise a gap or an overlap,
 * chroma written last). shift 0 copies (width * height * 3) >> 1 bytes. Samples past the last whole
 * block are ignored. Shifts outside 0 ... 11 (the range where the block sums fit 32 bits) and
 * non-positive sizes write nothing. */
STY_API void CS_ResizeYUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                              int32_t shift);
/* Block mean of a plane of width x height bytes into (width >> shift) x (height >> shift) bytes. */
STY_API void CS_AverageYdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                             int32_t shift);
/* Block mean of a plane of width x height byte pairs, each byte of a pair on its own. */
STY_API void CS_AverageUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                              int32_t shift);

STY_EXTERN_C_END

#endif /* STY_RESAMPLE_H_ */
