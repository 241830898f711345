#include "resample/chroma_layout.h"

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"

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

void store_chroma(const uint8_t* vu, int32_t width, int32_t height, const YuvPlanes& frame,
                  int32_t part, int32_t parts) {
  const int32_t pairs = width >> 1;
  const ChromaLayoutKernels& k = chroma_layout_kernels();
  const Band rows = band_of(height >> 1, parts, part);
  vu += static_cast<ptrdiff_t>(rows.first) * 2 * pairs;
  for (int32_t r = rows.first; r < rows.last; ++r, vu += 2 * pairs) {
    if (frame.vu_interleaved()) {
      std::memcpy(frame.v_row(r), vu, static_cast<size_t>(2 * pairs));
    } else if (frame.uv_pixel_stride == 1) {
      k.deinterleave(vu, frame.u_row(r), frame.v_row(r), pairs);
    } else {
      uint8_t* v = frame.v_row(r);
      uint8_t* u = frame.u_row(r);
      for (int32_t i = 0; i < pairs; ++i) {
        v[2 * i] = vu[2 * i];
        u[2 * i] = vu[2 * i + 1];
      }
    }
  }
}

}  // namespace sty::resample
