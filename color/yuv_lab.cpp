// Fused NV21 -> colour -> Lab row conversion for the frame loader, with table-driven Lab steps.
#include "color/yuv_lab.h"

#include "base/cpu.h"
#include "base/kernel_table.h"

namespace sty::color {
namespace {

constexpr uint8_t clamp_to_byte(int32_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Same cube roots as LAB_CBRT_Table (largest k with 255 k^3 <= 1024^3 i), folded with the linear
// branch of both the companding and the lightness for the indices that only the linear branch
// reaches (0, 1 and, below the limit, 2).
constexpr LabSteps make_lab_steps() {
  LabSteps steps{};
  int64_t k = 0;
  for (int64_t i = 0; i < 256; ++i) {
    while (255 * (k + 1) * (k + 1) * (k + 1) <= (int64_t{1} << 30) * i) ++k;
    const auto index = static_cast<int32_t>(i);
    const auto cube_root = static_cast<int32_t>(k);
    const int32_t linear = (index * 32020 + 145143) >> 10;
    steps.companded[i] = index <= 2 ? linear : cube_root;
    const int32_t lightness =
        index <= 2 ? (index * 9250 + 512) >> 10 : (cube_root * 302899 - 42257613) >> 20;
    steps.lightness[i] = clamp_to_byte(lightness);
  }
  return steps;
}

constexpr LabSteps kLabSteps = make_lab_steps();

// The sums whose index is 2 and that exceed the linear limit take the cube-root entry 203, one
// below the linear 204 kept in the table.
inline int32_t companded(int32_t sum) {
  return kLabSteps.companded[(sum + 512) >> 10] -
         static_cast<int32_t>(static_cast<uint32_t>(sum - 2313) < 2560 - 2313);
}

}  // namespace

const LabSteps& lab_steps() { return kLabSteps; }

void nv21_to_color_lab_row_c(const uint8_t* luma, const uint8_t* vu, uint8_t* color, uint8_t* lab,
                             int32_t width) {
  for (int32_t x = 0; x < width; ++x, color += 3, lab += 3) {
    const int32_t v = vu[2 * (x >> 1)] - 128;
    const int32_t u = vu[2 * (x >> 1) + 1] - 128;
    const int32_t yp = luma[x];
    const int32_t c0 = clamp_to_byte(yp + ((227 * u) >> 7));
    const int32_t c1 = clamp_to_byte(yp - ((92 * v + 44 * u) >> 7) - 1);
    const int32_t c2 = clamp_to_byte(yp + ((180 * v) >> 7));
    color[0] = static_cast<uint8_t>(c0);
    color[1] = static_cast<uint8_t>(c1);
    color[2] = static_cast<uint8_t>(c2);
    // Sums lie in 0 ... 261120, their indices in 0 ... 255.
    const int32_t sx = 444 * c0 + 385 * c1 + 194 * c2;
    const int32_t sy = 218 * c0 + 732 * c1 + 74 * c2;
    const int32_t sz = 18 * c0 + 112 * c1 + 894 * c2;
    const int32_t fx = companded(sx);
    const int32_t fy = companded(sy);
    const int32_t fz = companded(sz);
    lab[0] = static_cast<uint8_t>(kLabSteps.lightness[(sy + 512) >> 10]);
    lab[1] = clamp_to_byte(((500 * (fx - fy) + 512) >> 10) + 128);
    lab[2] = clamp_to_byte(((200 * (fy - fz) + 512) >> 10) + 128);
  }
}

void init_yuv_lab_kernels(YuvLabKernels* k, uint32_t cpu_flags) {
  k->nv21_to_color_lab_row = nv21_to_color_lab_row_c;
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_yuv_lab_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_yuv_lab_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_yuv_lab_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const YuvLabKernels& yuv_lab_kernels() {
  return KernelTable<YuvLabKernels, init_yuv_lab_kernels>::get();
}

}  // namespace sty::color
