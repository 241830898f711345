/* Fixed-point conversions between NV21, the 3-byte colour image, Lab and HSV.
 *
 * Byte roles of the 3-byte colour image: CS_YUV2RGB writes blue (U term) in byte 0, green in byte 1
 * and red (V term) in byte 2; CS_RGB2Lab and the HSV pair treat byte 0 as red. */
#ifndef STY_COLOR_H_
#define STY_COLOR_H_

#include <stdint.h>

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

/* NV21 frame of width x height ((3 * width * height) / 2 bytes, read only) to a packed colour image
 * of width * height * 3 bytes: c0 = Y + 227U/128 (blue), c1 = Y - (92V + 44U)/128 - 1 (green),
 * c2 = Y + 180V/128 (red), U and V centred on 128, each term floored, then clamped; the luma is
 * taken as full range. A last odd column or row shares the chroma pair of the nearest whole 2 x 2
 * block; a frame narrower or lower than 2 has no pair and converts as grey. Returns 1. */
STY_API int32_t CS_YUV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* width * height packed colour pixels (byte 0 blue, 2 red) to (Y, V, U) triples with studio-range
 * BT.601 weights: Y in 16 ... 235, V and U in 16 ... 240. src and dst must be distinct. Nothing is
 * written unless width and height are both positive. */
STY_API void CS_RGB2YUV(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* Row layout of the Lab and HSV conversions: height rows of width 3-byte pixels, each row starting
 * stride = 3 * width rounded up to a multiple of 4 bytes after the previous one, in source and
 * destination alike. Only the first 3 * width bytes of a row are read or written, so each buffer
 * needs (height - 1) * stride + 3 * width bytes. For width a multiple of 4 this is the packed
 * layout; a packed image of any other width must be converted one row at a time (height 1).
 * src and dst must be distinct; nothing is converted unless width > 0. */

/* Colour image (byte 0 red, no gamma) to 8-bit Lab, D65: L 0 ... 255, a and b offset by 128.
 * Returns 1. */
STY_API int32_t CS_RGB2Lab(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* Colour image (byte 0 red) to (H in 2-degree units 0 ... 180, S 0 ... 255, V = largest byte); a
 * grey pixel gets H = 0 and S = 0, and a hue just below 0 may round to 180. Returns 1. */
STY_API int32_t CS_RGB2HSV(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* (H, S, V) back to colour with byte 0 red, so a round trip keeps every channel in its byte.
 * Hues 180 ... 255 wrap once by 180. S = 0 gives (V, V, V); otherwise a value of 126 or more comes
 * back one lower in the largest byte. Returns 1. */
STY_API int32_t CS_HSV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* floor(1024 * cbrt(i / 255)); CS_RGB2Lab reads entries 0 ... 255. */
extern STY_API const uint16_t LAB_CBRT_Table[512];
/* 255 * 4096 / i to the nearest integer; entry 0 is 0. */
extern STY_API const uint32_t HSV_DIV_Table[256];
/* Per hue sector, the candidate values written to bytes 2, 1 and 0 by CS_HSV2RGB. */
extern STY_API const int32_t HSV_SECTOR_Table[6][3];

STY_EXTERN_C_END

#endif /* STY_COLOR_H_ */
