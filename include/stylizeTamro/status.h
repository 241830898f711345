/* Status codes shared by the frame API and the context API. */
#ifndef STY_STATUS_H_
#define STY_STATUS_H_

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

#define STY_OK 0                    /* the frame was stylized, or the context created */
#define STY_ERR_NOT_INITIALISED -1  /* no state: no Init_Stylization, or a NULL context */
#define STY_ERR_NULL_FRAME -2       /* a frame, image or plane pointer is NULL */
#define STY_ERR_SIZE_MISMATCH -3    /* the frame's width or height differ from the state's */
#define STY_ERR_BAD_STYLE -4        /* style outside 0 ... STY_STYLE_COUNT - 1 */
#define STY_ERR_NO_MEMORY -5        /* memory could not be had; nothing was written */
#define STY_ERR_BAD_SIZE -6         /* the size is not supported (see STY_MAX_PIXELS) */
#define STY_ERR_BAD_STRIDE -7       /* a row stride is shorter than its row */
#define STY_ERR_BAD_PIXEL_STRIDE -8 /* a chroma pixel stride other than 1 or 2 */
#define STY_ERR_BUFFER_TOO_SMALL -9 /* a plane's stated length is shorter than its strides need */
#define STY_ERR_OVERLAP -10         /* the output overlaps the input, or its own planes overlap */
#define STY_ERR_BAD_OPTIONS -11     /* an options record of unknown size, or a value out of range */
#define STY_ERR_BAD_FORMAT -12      /* an unknown pixel format */

/* Number of colour styles; a style is 0 ... STY_STYLE_COUNT - 1. */
#define STY_STYLE_COUNT 9

/* Largest frame, in pixels, that the library accepts: the 32-bit colour sums of a region of the
 * half-size frame cannot overflow up to this size. */
#define STY_MAX_PIXELS 33686016

/* A short English text for a status code ("buffer too small"); never NULL. */
STY_API const char* sty_status_text(int status);

STY_EXTERN_C_END

#endif /* STY_STATUS_H_ */
