/* The frame API: one stylizer per process, frames in place, and its global state.
 *
 * This header declares nothing else, so a host may use any other name for its own. The processing
 * stages, the records and the tables the library also exports are declared in
 * "stylizeTamro/stages.h", for a host that wants them. */
#ifndef STY_STYLIZE_H_
#define STY_STYLIZE_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/status.h"

STY_EXTERN_C_BEGIN

/* Format value of an I420 frame; every other value means NV21. */
#define STY_FORMAT_I420 1

/* Builds the working state for frames of width x height: width > 0 and a multiple of 8, height > 0
 * and a multiple of 4, width * height <= STY_MAX_PIXELS. Releases an earlier state first. Returns
 * the output frame outImg, or NULL (library left not initialised) for a rejected size or failed
 * allocation. */
STY_API uint8_t* Init_Stylization(int32_t width, int32_t height);

/* Stylizes one YUV 4:2:0 frame of width * height * 3 / 2 bytes in place, in the layout it came in:
 * format STY_FORMAT_I420 for I420 (Y, U, V planes), any other value for NV21 (Y, then V/U pairs).
 * style is 0 ... 8. Returns STY_OK, or a negative STY_ERR_ code with the frame left untouched:
 * STY_ERR_NOT_INITIALISED, STY_ERR_NULL_FRAME, STY_ERR_SIZE_MISMATCH, STY_ERR_BAD_STYLE or
 * STY_ERR_NO_MEMORY. */
STY_API int32_t Processing_Stylization(uint8_t* frame, int32_t width, int32_t height, int32_t style,
                                       int32_t format);

/* Releases everything Init_Stylization built and sets the three globals to NULL. A second call does
 * nothing. */
STY_API void Clear_Stylization(void);

/* Rewrites an I420 frame of width x height in place as NV21; the luma plane is not touched. Does
 * nothing unless both sides are positive and even and width * height <= STY_MAX_PIXELS. */
STY_API void CS_ChangeInputFormat(uint8_t* frame, int32_t width, int32_t height);

/* Global state between Init_Stylization and Clear_Stylization (NULL outside). The records and their
 * buffers are the frame API's working state from one frame to the next: a host may read them
 * (their fields are in "stylizeTamro/types.h"), but writing them between frames leaves later frames
 * unspecified. */
extern STY_API struct StylizationModel* GStyleModel;    /* whole-frame state */
extern STY_API struct SegmentationModel* GSegmentModel; /* segmentation of the half-size frame */
extern STY_API uint8_t* outImg; /* full-size NV21 output frame, W * H * 3 / 2 bytes */

STY_EXTERN_C_END

#endif /* STY_STYLIZE_H_ */
