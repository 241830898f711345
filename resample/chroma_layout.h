// Chroma layout kernels at the I420 boundary: U and V planes to and from NV21's V/U pairs.
#ifndef STY_RESAMPLE_CHROMA_LAYOUT_H_
#define STY_RESAMPLE_CHROMA_LAYOUT_H_

#include <cstdint>

#include "base/planes.h"

namespace sty::resample {

// vu[2i] = v[i], vu[2i + 1] = u[i] for i < pairs.
using InterleaveRowFn = void (*)(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs);
// v[i] = vu[2i], u[i] = vu[2i + 1] for i < pairs.
using DeinterleaveRowFn = void (*)(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs);

struct ChromaLayoutKernels {
  InterleaveRowFn interleave;
  DeinterleaveRowFn deinterleave;
};

void interleave_c(const uint8_t* u, const uint8_t* v, uint8_t* vu, int32_t pairs);
void deinterleave_c(const uint8_t* vu, uint8_t* u, uint8_t* v, int32_t pairs);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_chroma_layout_kernels(ChromaLayoutKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_chroma_layout_kernels_sse2(ChromaLayoutKernels* k);
#endif
#if STY_HAVE_NEON
void init_chroma_layout_kernels_neon(ChromaLayoutKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_chroma_layout_kernels_simd128(ChromaLayoutKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const ChromaLayoutKernels& chroma_layout_kernels();

// Stores a row of pairs V/U pairs of packed NV21 chroma as chroma row r of frame.
void store_chroma_row(const uint8_t* vu, int32_t pairs, const YuvPlanes& frame, int32_t r);

}  // namespace sty::resample

#endif  // STY_RESAMPLE_CHROMA_LAYOUT_H_
