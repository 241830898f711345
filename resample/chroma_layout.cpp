#include "resample/chroma_layout.h"

#include "base/cpu.h"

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
#if defined(__x86_64__)
  if (cpu_flags & kCpuSse2) init_chroma_layout_kernels_sse2(k);
#elif defined(__ARM_NEON)
  if (cpu_flags & kCpuNeon) init_chroma_layout_kernels_neon(k);
#else
  (void)cpu_flags;
#endif
}

}  // namespace sty::resample
