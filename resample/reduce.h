// Factor-2 point-sampling row kernels and their table.
#ifndef STY_RESAMPLE_REDUCE_H_
#define STY_RESAMPLE_REDUCE_H_

#include <cstdint>

#include "base/planes.h"
#include "stylizeTamro/types.h"

namespace sty::resample {

// dst[i] = src[2i] for i < count. May read src[0 ... 2 count - 1]: the caller has whole rows.
using ShrinkRowFn = void (*)(const uint8_t* src, uint8_t* dst, int32_t count);
// Pair i of dst = pair 2i of src for i < count (V, U order kept). May read pairs 0 ... 2 count - 1.
using ShrinkPairsRowFn = void (*)(const uint8_t* src, uint8_t* dst, int32_t count);

struct ReduceKernels {
  ShrinkRowFn shrink_row;
  ShrinkPairsRowFn shrink_pairs_row;
};

void shrink_row_c(const uint8_t* src, uint8_t* dst, int32_t count);
void shrink_pairs_row_c(const uint8_t* src, uint8_t* dst, int32_t count);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_reduce_kernels(ReduceKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_reduce_kernels_sse2(ReduceKernels* k);
#endif
#if STY_HAVE_NEON
void init_reduce_kernels_neon(ReduceKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_reduce_kernels_simd128(ReduceKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const ReduceKernels& reduce_kernels();

// The model's half-size NV21 smallFrame from a full frame in any layout: samples (2i, 2j) of the
// luma and of each chroma plane, as CS_LoadStylizationModeldata takes them at scaleShift 1.
// Part part of parts reduces its band of the luma rows and of the chroma rows; the parts may run
// in any order or at once.
void reduce_frame(const StylizationModel* style, const YuvPlanes& frame, int32_t part = 0,
                  int32_t parts = 1);

}  // namespace sty::resample

#endif  // STY_RESAMPLE_REDUCE_H_
