// Padding a picture of any layout to the working size by edge replication, and the crop back.
#include "resample/pad.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/workers.h"
#include "resample/chroma_layout.h"

namespace sty::resample {
namespace {

// count samples of chroma row r of picture into the planar rows u and v.
void read_chroma_row(const YuvPlanes& picture, int32_t r, uint8_t* u, uint8_t* v, int32_t count) {
  const ChromaLayoutKernels& k = chroma_layout_kernels();
  if (picture.uv_pixel_stride == 1) {
    std::memcpy(u, picture.u_row(r), static_cast<size_t>(count));
    std::memcpy(v, picture.v_row(r), static_cast<size_t>(count));
  } else if (picture.vu_interleaved()) {
    k.deinterleave(picture.v_row(r), u, v, count);
  } else if (picture.uv_interleaved()) {
    k.deinterleave(picture.u_row(r), v, u, count);
  } else {
    const uint8_t* su = picture.u_row(r);
    const uint8_t* sv = picture.v_row(r);
    for (int32_t i = 0; i < count; ++i) {
      u[i] = su[2 * i];
      v[i] = sv[2 * i];
    }
  }
}

// The planar rows u and v, count samples, into chroma row r of picture.
void write_chroma_row(const uint8_t* u, const uint8_t* v, const YuvPlanes& picture, int32_t r,
                      int32_t count) {
  const ChromaLayoutKernels& k = chroma_layout_kernels();
  if (picture.uv_pixel_stride == 1) {
    std::memcpy(picture.u_row(r), u, static_cast<size_t>(count));
    std::memcpy(picture.v_row(r), v, static_cast<size_t>(count));
  } else if (picture.vu_interleaved()) {
    k.interleave(u, v, picture.v_row(r), count);
  } else if (picture.uv_interleaved()) {
    k.interleave(v, u, picture.u_row(r), count);
  } else {
    uint8_t* du = picture.u_row(r);
    uint8_t* dv = picture.v_row(r);
    for (int32_t i = 0; i < count; ++i) {
      du[2 * i] = u[i];
      dv[2 * i] = v[i];
    }
  }
}

// Repeats the sample before column from into columns from ... to - 1.
void repeat_last(uint8_t* row, int32_t from, int32_t to) {
  std::memset(row + from, row[from - 1], static_cast<size_t>(to - from));
}

}  // namespace

void pad_picture(const YuvPlanes& picture, int32_t width, int32_t height, const YuvPlanes& padded,
                 int32_t padded_width, int32_t padded_height, int32_t part, int32_t parts) {
  const Band luma = band_of(padded_height, parts, part);
  for (int32_t r = luma.first; r < luma.last; ++r) {
    uint8_t* row = padded.y_row(r);
    std::memcpy(row, picture.y_row(std::min(r, height - 1)), static_cast<size_t>(width));
    repeat_last(row, width, padded_width);
  }
  const int32_t columns = chroma_side(width);
  const int32_t rows = chroma_side(height);
  const Band chroma = band_of(padded_height >> 1, parts, part);
  for (int32_t r = chroma.first; r < chroma.last; ++r) {
    uint8_t* u = padded.u_row(r);
    uint8_t* v = padded.v_row(r);
    read_chroma_row(picture, std::min(r, rows - 1), u, v, columns);
    repeat_last(u, columns, padded_width >> 1);
    repeat_last(v, columns, padded_width >> 1);
  }
}

void crop_picture(const YuvPlanes& padded, const YuvPlanes& picture, int32_t width, int32_t height,
                  int32_t part, int32_t parts) {
  const Band luma = band_of(height, parts, part);
  for (int32_t r = luma.first; r < luma.last; ++r) {
    std::memcpy(picture.y_row(r), padded.y_row(r), static_cast<size_t>(width));
  }
  const Band chroma = band_of(chroma_side(height), parts, part);
  for (int32_t r = chroma.first; r < chroma.last; ++r) {
    write_chroma_row(padded.u_row(r), padded.v_row(r), picture, r, chroma_side(width));
  }
}

}  // namespace sty::resample
