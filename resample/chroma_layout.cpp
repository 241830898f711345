#include "resample/chroma_layout.h"

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"

namespace sty::resample {

void interleave_c(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs) {
  for (int32_t i = 0; i < pairs; ++i) {
    vu[2 * i] = v[i];
    vu[2 * i + 1] = u[i];
  }
}

void deinterleave_c(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs) {
  for (int32_t i = 0; i < pairs; ++i) {
    v[i] = vu[2 * i];
    u[i] = vu[2 * i + 1];
  }
}

void init_chroma_layout_kernels(ChromaLayoutKernels* k, uint32_t cpu_flags) {
  k->interleave = interleave_c;
  k->deinterleave = deinterleave_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_chroma_layout_kernels_sse2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_chroma_layout_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_chroma_layout_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const ChromaLayoutKernels& chroma_layout_kernels() {
  return KernelTable<ChromaLayoutKernels, init_chroma_layout_kernels>::get();
}

void store_chroma_row(const uint8_t* vu, int32_t pairs, const YuvPlanes& frame, int32_t r) {
  if (frame.vu_interleaved()) {
    std::memcpy(frame.v_row(r), vu, static_cast<size_t>(2 * pairs));
  } else if (frame.uv_pixel_stride == 1) {
    chroma_layout_kernels().deinterleave(vu, frame.u_row(r), frame.v_row(r), pairs);
  } else {
    uint8_t* v = frame.v_row(r);
    uint8_t* u = frame.u_row(r);
    for (int32_t i = 0; i < pairs; ++i) {
      v[2 * i] = vu[2 * i];
      u[2 * i] = vu[2 * i + 1];
    }
  }
}

}  // namespace sty::resample
