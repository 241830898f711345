// Packed 8-bit RGB pictures (3 or 4 bytes a pixel, any channel order) to and from I420 through
// full-range BT.601, in libyuv's integer arithmetic of its J420 conversions on x86, so that a host
// that converts with libyuv and one that hands its picture to the library get the same bytes:
//   Y = (77 R + 150 G + 29 B + 128) >> 8
//   U = (127 B - 84 G - 43 R + 0x8080) >> 8,  V = (127 R - 107 G - 20 B + 0x8080) >> 8
// of the 2 x 2 block's colour, each channel the rounded average of the two rows, then of the two
// columns (a block cut by an odd last column or row averages what it has); and back, in 6
// fractional bits with Y' = ((Y * 0x0101 * 16320) >> 16) + 32 and u = U - 128, v = V - 128:
//   B = (Y' + 113 u) >> 6,  G = (Y' - 22 u - 46 v) >> 6,  R = (Y' + 90 v) >> 6, clamped to bytes.
#ifndef STY_COLOR_RGB_I420_H_
#define STY_COLOR_RGB_I420_H_

#include <cstdint>

namespace sty::color {

// Where a pixel's channels lie: bytes a pixel (3 or 4) and the byte of each channel; alpha -1 for
// 3-byte pixels.
struct PackedFormat {
  int32_t bytes;
  int32_t r, g, b, a;
};

// The formats by number, in the order of the public STY_RGB24 ... STY_ABGR.
enum PackedFormatId : int32_t { kRgb24, kBgr24, kRgba, kBgra, kArgb, kAbgr, kPackedFormatCount };
inline constexpr PackedFormat kPackedFormats[kPackedFormatCount] = {
    {3, 0, 1, 2, -1}, {3, 2, 1, 0, -1}, {4, 0, 1, 2, 3},
    {4, 2, 1, 0, 3},  {4, 1, 2, 3, 0},  {4, 3, 2, 1, 0},
};

// Two picture rows (bottom may be top, for an odd last row) of width pixels to two luma rows of
// width samples and one row each of U and V of (width + 1) / 2 samples; for formats with alpha,
// and alpha_top not null, also the rows' alpha to alpha_top and alpha_bottom, width bytes each.
using RgbToI420RowsFn = void (*)(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                                 uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                                 uint8_t* alpha_bottom, int32_t width);

// One luma row of width samples with its chroma rows of (width + 1) / 2 samples to width pixels;
// 4-byte formats take their alpha from alpha, width bytes, or 255 where it is null.
using I420ToRgbRowFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                const uint8_t* alpha, int32_t width);

// One kernel per format in each direction.
struct RgbI420Kernels {
  RgbToI420RowsFn to_i420[kPackedFormatCount];
  I420ToRgbRowFn to_rgb[kPackedFormatCount];
};

// The reference kernels of format (a PackedFormatId), which finish the rows of the others.
void rgb_to_i420_rows_c(int32_t format, const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                        uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                        uint8_t* alpha_bottom, int32_t width);
void i420_to_rgb_row_c(int32_t format, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                       uint8_t* dst, const uint8_t* alpha, int32_t width);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_rgb_i420_kernels(RgbI420Kernels* k, uint32_t cpu_flags);
#if STY_HAVE_AVX2
void init_rgb_i420_kernels_avx2(RgbI420Kernels* k);
#endif
#if STY_HAVE_NEON
void init_rgb_i420_kernels_neon(RgbI420Kernels* k);
#endif
#if STY_HAVE_SIMD128
void init_rgb_i420_kernels_simd128(RgbI420Kernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const RgbI420Kernels& rgb_i420_kernels();

// A packed picture: its first row, the bytes between rows and its format.
struct PackedPicture {
  const uint8_t* data;
  int32_t stride;
  int32_t width, height;
  int32_t format;  // PackedFormatId
};

// An I420 frame's planes and row strides; its size is given where it is used.
struct I420Planes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int32_t y_stride, uv_stride;
};

// Band p of parts of picture into frame, a frame_width x frame_height I420 frame (even sides, at
// least the picture's): the picture's planes with every plane's last column and row repeated to
// the frame's sides; and where the picture has alpha and alpha is not null, its alpha into alpha,
// a plane of the picture's size with rows of its width. The bands together write the whole frame,
// each its own rows.
void rgb_to_i420_part(const PackedPicture& picture, const I420Planes& frame, int32_t frame_width,
                      int32_t frame_height, uint8_t* alpha, int32_t p, int32_t parts);

// Band p of parts of the picture's rows from the top-left of frame; alpha of 4-byte pixels from
// alpha, a plane of the picture's size with rows of its width, or 255 where it is null.
void i420_to_rgb_part(const I420Planes& frame, uint8_t* data, int32_t stride, int32_t width,
                      int32_t height, int32_t format, const uint8_t* alpha, int32_t p,
                      int32_t parts);

}  // namespace sty::color

#endif  // STY_COLOR_RGB_I420_H_
