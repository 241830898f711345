/* The context API: any number of independent stylizers, camera planes with strides, in place or
 * into a separate output.
 *
 *   StyContext* ctx = sty_create(width, height, NULL, &status);
 *   StyImage in, out;
 *   sty_image_packed(&in, camera_frame, frame_length, width, height, STY_LAYOUT_NV21);
 *   sty_image_packed(&out, result, result_length, width, height, STY_LAYOUT_I420);
 *   status = sty_process(ctx, &in, &out, style);
 *   sty_destroy(ctx);
 *
 * One context is used by one thread at a time; different contexts may run on different threads at
 * the same time. Each context keeps its own memory of the previous frame. */
#ifndef STY_CONTEXT_H_
#define STY_CONTEXT_H_

#include <stddef.h>
#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/status.h"
#include "stylizeTamro/version.h"

STY_EXTERN_C_BEGIN

typedef struct StyContext StyContext;

/* Options of a context. Start from STY_OPTIONS_INIT (or sty_options_init) and change what you need:
 * size tells the library which version of the record the caller was built with, so fields can be
 * added at the end without breaking existing callers. */
typedef struct StyOptions {
  uint32_t size;   /* sizeof(StyOptions) */
  int32_t threads; /* threads working on one frame, 1 ... STY_MAX_THREADS; 1 (default; 0 counts as
                    * 1) starts none */
  int32_t steady;  /* 1: steady video mode, 0 (default): the exact default output */
  int32_t refine;  /* 1: region boundaries that follow the picture, painted at full size, and
                    * outlines without specks; 0 (default): the exact default output. Combines
                    * with steady. Records of the first release end before this field. */
} StyOptions;

#define STY_MAX_THREADS 16
#define STY_OPTIONS_INIT \
  { sizeof(StyOptions), 1, 0, 0 }

/* Fills options, a record of size bytes, with the defaults and sets its size field to what was
 * filled: all of this header's record at most, nothing when size is below the first release's 12
 * bytes. */
STY_API void sty_options_init_sized(StyOptions* options, uint32_t size);

/* Fills options with the defaults. Through this macro a host fills the record of the header it was
 * compiled with; the function of this name fills the first release's record of 12 bytes, which is
 * what the hosts that call it without this header (built before refine, or through a foreign
 * function interface) have. */
STY_API void sty_options_init(StyOptions* options);
#define sty_options_init(options) sty_options_init_sized((options), (uint32_t)sizeof(StyOptions))

/* One YUV 4:2:0 picture as three planes. The chroma planes have ((width + 1) / 2) x
 * ((height + 1) / 2) samples (odd sides round up, as I420, Y4M and ffmpeg keep them); sample i of
 * chroma row r of U is at u + r * uv_stride + i * uv_pixel_stride, and likewise for V.
 * This covers I420 and YV12 (pixel stride 1), NV12 and NV21 (pixel stride 2, U and V one byte
 * apart) and Android's YUV_420_888 with its padded rows. A length of 0 means "not known"; a known
 * length is checked against what the strides need. An input's planes are only read. */
typedef struct StyImage {
  int32_t width;           /* luma columns */
  int32_t height;          /* luma rows */
  uint8_t* y;              /* luma plane */
  uint8_t* u;              /* first U (Cb) sample */
  uint8_t* v;              /* first V (Cr) sample */
  int32_t y_stride;        /* bytes from one luma row to the next, at least width */
  int32_t uv_stride;       /* bytes from one chroma row to the next, at least
                            * (width + 1) / 2 * pixel stride */
  int32_t uv_pixel_stride; /* bytes from one chroma sample to the next in a row: 1 or 2 */
  size_t y_length;         /* bytes that may be accessed from y, or 0 */
  size_t u_length;         /* bytes that may be accessed from u, or 0 */
  size_t v_length;         /* bytes that may be accessed from v, or 0 */
} StyImage;

/* Packed layouts: width * height luma bytes, then the chroma, 2 * ((width + 1) / 2) *
 * ((height + 1) / 2) bytes (width * height * 3 / 2 in all for even sides). */
#define STY_LAYOUT_I420 0 /* Y, then U, then V planes */
#define STY_LAYOUT_YV12 1 /* Y, then V, then U planes */
#define STY_LAYOUT_NV12 2 /* Y, then U/V pairs */
#define STY_LAYOUT_NV21 3 /* Y, then V/U pairs (Android's camera preview) */

/* Describes a packed frame of the given layout and any size at data, which holds length bytes (0:
 * not known): I420 and YV12 chroma rows of (width + 1) / 2 bytes, NV12 and NV21 rows of
 * 2 * ((width + 1) / 2) bytes. Returns STY_OK, STY_ERR_NULL_FRAME, STY_ERR_BAD_SIZE (a side not
 * positive, or a frame larger than the address space), STY_ERR_BUFFER_TOO_SMALL (a known length
 * shorter than the frame) or STY_ERR_BAD_OPTIONS (an unknown layout); image is filled only on
 * success. */
STY_API int sty_image_packed(StyImage* image, uint8_t* data, size_t length, int32_t width,
                             int32_t height, int layout);

/* Creates a context for pictures of width x height, any sides >= 1 whose padded size (width rounded
 * up to a multiple of 8, height to a multiple of 4) has at most STY_MAX_PIXELS pixels. A picture
 * off that grid comes out exactly as the padded picture would, its last column and row repeated
 * into the margin of each plane, stylized and cropped back; on the grid nothing is copied. options
 * may be NULL for the defaults. Returns the context, or NULL with the reason in *status (when
 * status is not NULL): STY_ERR_BAD_SIZE, STY_ERR_BAD_OPTIONS or STY_ERR_NO_MEMORY. Nothing stays
 * allocated on failure. */
STY_API StyContext* sty_create(int32_t width, int32_t height, const StyOptions* options,
                               int* status);

/* Stylizes input into output in style 0 ... STY_STYLE_COUNT - 1. output may describe the same
 * planes as input (in place) or planes that overlap none of the input's. Returns STY_OK with output
 * holding exactly what the frame API gives for the same frame, plane by plane (at a size off the
 * grid: for the padded frame, cropped); or a negative STY_ERR_ code, with neither image touched. */
STY_API int sty_process(StyContext* context, const StyImage* input, const StyImage* output,
                        int style);

/* Forgets everything carried from frame to frame but keeps every buffer: the next frame comes out
 * exactly as the first frame of a new context does. NULL does nothing. */
STY_API void sty_reset(StyContext* context);

/* Releases the context and everything it holds; NULL does nothing. */
STY_API void sty_destroy(StyContext* context);

/* RGB pictures. A packed picture of 8-bit channels, 3 or 4 bytes a pixel, named by the order of
 * its bytes in memory: */
#define STY_RGB24 0 /* bytes R, G, B */
#define STY_BGR24 1 /* bytes B, G, R (OpenCV's BGR) */
#define STY_RGBA 2  /* bytes R, G, B, A (HTML canvas ImageData) */
#define STY_BGRA 3  /* bytes B, G, R, A */
#define STY_ARGB 4  /* bytes A, R, G, B */
#define STY_ABGR 5  /* bytes A, B, G, R */

/* One packed picture. Row r starts at data + r * stride; a row holds width pixels. */
typedef struct StyRgbImage {
  int32_t width;  /* pixels a row */
  int32_t height; /* rows */
  uint8_t* data;  /* first byte of the top row */
  int32_t stride; /* bytes from one row to the next, at least width * bytes a pixel */
  int32_t format; /* STY_RGB24 ... STY_ABGR */
  size_t length;  /* bytes that may be accessed from data, or 0 (not known); a known length must
                   * hold (height - 1) * stride + width * bytes a pixel */
} StyRgbImage;

/* Stylizes an RGB picture of the context's size into output in style 0 ... STY_STYLE_COUNT - 1.
 * The picture goes to YUV 4:2:0 through full-range BT.601 with exactly the integer arithmetic of
 * libyuv's J420 conversions on x86 (RAWToJ420, ARGBToJ420 ... and J420ToRAW, J420ToARGB ...): the
 * result equals converting the picture with those, stylizing that I420 picture with sty_process
 * and converting the result back with them. Each chroma sample comes from its 2 x 2 block; where an
 * odd last column or row cuts a block, from the pixels it has.
 * output is the input itself (same data, stride and format: in place) or a picture of the same
 * size that overlaps none of the input, in any of the six formats. Alpha: a 4-byte output takes
 * each pixel's alpha from the input where the input has alpha, else 255; in place, alpha is left
 * as it is. The conversions run on the context's worker threads and allocate nothing.
 * Returns STY_OK, or with neither picture touched: STY_ERR_NOT_INITIALISED (context NULL),
 * STY_ERR_BAD_STYLE, STY_ERR_NULL_FRAME (an image or its data NULL), STY_ERR_BAD_FORMAT,
 * STY_ERR_SIZE_MISMATCH (not the context's size), STY_ERR_BAD_STRIDE (a stride shorter than its
 * row), STY_ERR_BUFFER_TOO_SMALL (a known length shorter than the rows need), STY_ERR_OVERLAP
 * (the pictures overlap without being the same), STY_ERR_NO_MEMORY (as for sty_process). Frames
 * given through sty_process and sty_process_rgb follow one another in the same stream. */
STY_API int sty_process_rgb(StyContext* context, const StyRgbImage* input,
                            const StyRgbImage* output, int style);

STY_EXTERN_C_END

#endif /* STY_CONTEXT_H_ */
