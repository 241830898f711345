// libyuv's J420 conversions of the six packed formats, the oracle of the library's RGB entry. The
// library names formats by byte order, libyuv by the order in a little-endian 32-bit word: our
// RGB24 (R, G, B) is its RAW, BGR24 its RGB24, RGBA its ABGR, BGRA its ARGB, ARGB its BGRA and
// ABGR its RGBA. libyuv has no J420 conversion of its BGRA and RGBA: those go through its ARGB by
// its own byte shuffles, which leave the colour arithmetic to the ARGB conversion.
#ifndef STY_TESTS_COLOR_LIBYUV_ORACLE_H_
#define STY_TESTS_COLOR_LIBYUV_ORACLE_H_

#include <libyuv.h>

#include <cstdint>
#include <vector>

#include "color/rgb_i420.h"

namespace sty::test {

inline int bytes_per_pixel(int format) { return color::kPackedFormats[format].bytes; }

// A width x height packed picture (rows stride bytes apart) to the planes of an I420 picture.
inline void libyuv_to_j420(int format, const uint8_t* rgb, int stride, uint8_t* y, int y_stride,
                           uint8_t* u, uint8_t* v, int uv_stride, int width, int height) {
  int status = 0;
  switch (format) {
    case color::kRgb24:
      status =
          libyuv::RAWToJ420(rgb, stride, y, y_stride, u, uv_stride, v, uv_stride, width, height);
      break;
    case color::kBgr24:
      status =
          libyuv::RGB24ToJ420(rgb, stride, y, y_stride, u, uv_stride, v, uv_stride, width, height);
      break;
    case color::kRgba:
      status =
          libyuv::ABGRToJ420(rgb, stride, y, y_stride, u, uv_stride, v, uv_stride, width, height);
      break;
    case color::kBgra:
      status =
          libyuv::ARGBToJ420(rgb, stride, y, y_stride, u, uv_stride, v, uv_stride, width, height);
      break;
    default: {
      std::vector<uint8_t> argb(static_cast<size_t>(width) * height * 4);
      const auto to_argb = format == color::kArgb ? libyuv::BGRAToARGB : libyuv::RGBAToARGB;
      status = to_argb(rgb, stride, argb.data(), width * 4, width, height);
      if (status == 0) {
        status = libyuv::ARGBToJ420(argb.data(), width * 4, y, y_stride, u, uv_stride, v, uv_stride,
                                    width, height);
      }
    }
  }
  if (status != 0) std::abort();
}

// The planes of a width x height I420 picture to a packed picture; 4-byte formats get alpha 255.
inline void libyuv_from_j420(const uint8_t* y, int y_stride, const uint8_t* u, const uint8_t* v,
                             int uv_stride, int format, uint8_t* rgb, int stride, int width,
                             int height) {
  int status = 0;
  switch (format) {
    case color::kRgb24:
      status =
          libyuv::J420ToRAW(y, y_stride, u, uv_stride, v, uv_stride, rgb, stride, width, height);
      break;
    case color::kBgr24:
      status =
          libyuv::J420ToRGB24(y, y_stride, u, uv_stride, v, uv_stride, rgb, stride, width, height);
      break;
    case color::kRgba:
      status =
          libyuv::J420ToABGR(y, y_stride, u, uv_stride, v, uv_stride, rgb, stride, width, height);
      break;
    case color::kBgra:
      status =
          libyuv::J420ToARGB(y, y_stride, u, uv_stride, v, uv_stride, rgb, stride, width, height);
      break;
    default: {
      std::vector<uint8_t> argb(static_cast<size_t>(width) * height * 4);
      status = libyuv::J420ToARGB(y, y_stride, u, uv_stride, v, uv_stride, argb.data(), width * 4,
                                  width, height);
      const auto from_argb = format == color::kArgb ? libyuv::ARGBToBGRA : libyuv::ARGBToRGBA;
      if (status == 0) status = from_argb(argb.data(), width * 4, rgb, stride, width, height);
    }
  }
  if (status != 0) std::abort();
}

}  // namespace sty::test

#endif  // STY_TESTS_COLOR_LIBYUV_ORACLE_H_
