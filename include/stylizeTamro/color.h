/* Fixed-point conversions between NV21, the 3-byte colour image, Lab and HSV.
 *
 * Byte roles of the 3-byte colour image: CS_YUV2RGB writes blue (U term) in byte 0, green in byte 1
 * and red (V term) in byte 2; CS_RGB2Lab and the HSV pair treat byte 0 as red. */
#ifndef STY_COLOR_H_
#define STY_COLOR_H_

#include <stdint.h>

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

/* NV21 frame of width x height (read only) to a packed colour image of width * height * 3 bytes:
 * c0 = Y + 227U/128, c1 = Y - (92V + 44U)/128 - 1, c2 = Y + 180V/128, clamped. Returns 1. */
STY_API int32_t CS_YUV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* width * height colour pixels to (Y, V, U) triples with studio-range BT.601 weights; src and dst
 * must be distinct. */
STY_API void CS_RGB2YUV(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* Colour image to 8-bit Lab (L 0 ... 255, a and b offset by 128). Rows start every 3*width bytes
 * rounded up to a multiple of 4 in both images; src and dst distinct. Returns 1. */
STY_API int32_t CS_RGB2Lab(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* Colour to (H in 2-degree units 0 ... 180, S, V), same row layout as CS_RGB2Lab. Returns 1. */
STY_API int32_t CS_RGB2HSV(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* (H, S, V) back to colour, same row layout; hues 180 ... 255 wrap once by 180. Returns 1. */
STY_API int32_t CS_HSV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height);

/* floor(1024 * cbrt(i / 255)); CS_RGB2Lab reads entries 0 ... 255. */
extern STY_API const uint16_t LAB_CBRT_Table[512];
/* 255 * 4096 / i to the nearest integer; entry 0 is 0. */
extern STY_API const uint32_t HSV_DIV_Table[256];
/* Per hue sector, the candidate values written to bytes 2, 1 and 0 by CS_HSV2RGB. */
extern STY_API const int32_t HSV_SECTOR_Table[6][3];

STY_EXTERN_C_END

#endif /* STY_COLOR_H_ */
