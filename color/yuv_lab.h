// Fused conversion of one reduced NV21 row to the 3-byte colour image and the Lab image, as the
// frame loader uses it. The exported conversions stay the definition; this is their composition.
#ifndef STY_COLOR_YUV_LAB_H_
#define STY_COLOR_YUV_LAB_H_

#include <cstdint>

namespace sty::color {

// Lab steps indexed by (sum + 512) >> 10, the rounded weighted sum (0 ... 255). Index 2 straddles
// the linear limit 2312: kCompanded holds the linear value 204 there, one more than the cube-root
// entry, so sums above the limit subtract 1. Lightness agrees on both sides of the limit (18).
struct LabSteps {
  int32_t companded[256];  // f of the index; 0 ... 1024
  int32_t lightness[256];  // L of the index, clamped to 0 ... 255
};
const LabSteps& lab_steps();

// luma: width bytes; vu: width / 2 interleaved (V, U) pairs; color and lab: 3 * width bytes each.
// width is even: every pixel has its own pair.
using Nv21ToColorLabRowFn = void (*)(const uint8_t* luma, const uint8_t* vu, uint8_t* color,
                                     uint8_t* lab, int32_t width);

struct YuvLabKernels {
  Nv21ToColorLabRowFn nv21_to_color_lab_row;
};

void nv21_to_color_lab_row_c(const uint8_t* luma, const uint8_t* vu, uint8_t* color, uint8_t* lab,
                             int32_t width);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_yuv_lab_kernels(YuvLabKernels* k, uint32_t cpu_flags);
#if STY_HAVE_AVX2
void init_yuv_lab_kernels_avx2(YuvLabKernels* k);
#endif
#if STY_HAVE_NEON
void init_yuv_lab_kernels_neon(YuvLabKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_yuv_lab_kernels_simd128(YuvLabKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const YuvLabKernels& yuv_lab_kernels();

}  // namespace sty::color

#endif  // STY_COLOR_YUV_LAB_H_
