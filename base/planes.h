// Where the three planes of a YUV 4:2:0 picture lie: any packed or strided layout, one description.
#ifndef STY_BASE_PLANES_H_
#define STY_BASE_PLANES_H_

#include <cstddef>
#include <cstdint>

namespace sty {

struct YuvPlanes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int32_t y_stride;         // bytes between luma rows
  int32_t uv_stride;        // bytes between chroma rows
  int32_t uv_pixel_stride;  // bytes between chroma samples of a row: 1 or 2

  uint8_t* y_row(int32_t r) const { return y + static_cast<ptrdiff_t>(r) * y_stride; }
  uint8_t* u_row(int32_t r) const { return u + static_cast<ptrdiff_t>(r) * uv_stride; }
  uint8_t* v_row(int32_t r) const { return v + static_cast<ptrdiff_t>(r) * uv_stride; }
  // V/U pairs side by side, as NV21 keeps them: the chroma rows can be copied as they are.
  bool vu_interleaved() const { return uv_pixel_stride == 2 && u == v + 1; }
  // U/V pairs, as NV12 keeps them.
  bool uv_interleaved() const { return uv_pixel_stride == 2 && v == u + 1; }
};

}  // namespace sty

#endif  // STY_BASE_PLANES_H_
