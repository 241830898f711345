// CPU features the SIMD kernels may use: what the machine has and this build compiled kernels for,
// less what the user's environment or a test switches off.
#ifndef STY_BASE_CPU_H_
#define STY_BASE_CPU_H_

#include <cstdint>

namespace sty {

enum CpuFlag : uint32_t {
  kCpuSse2 = 1u << 0,     // x86-64 baseline
  kCpuAvx2 = 1u << 1,     // x86-64, detected at run time (CPU and OS)
  kCpuNeon = 1u << 2,     // AArch64 always; 32-bit ARM when the build enables it
  kCpuSimd128 = 1u << 3,  // WebAssembly built with SIMD
};

// The instruction sets this build has kernels for (STY_HAVE_* come from cmake/simd.cmake).
inline constexpr uint32_t kCpuBuilt =
    (STY_HAVE_SSE2 ? kCpuSse2 : 0u) | (STY_HAVE_AVX2 ? kCpuAvx2 : 0u) |
    (STY_HAVE_NEON ? kCpuNeon : 0u) | (STY_HAVE_SIMD128 ? kCpuSimd128 : 0u);

// Flags the kernel tables are filled from; 0 selects the scalar reference kernels everywhere.
// Detected once, then ANDed with the environment's mask, read once too: STY_DISABLE_SIMD set to
// anything but 0 switches every variant off, STY_CPU_MASK (a number, 0x... allowed) keeps only
// the flags it has, for bug reports and comparisons.
uint32_t cpu_flags();

// Tests only: from now on cpu_flags() keeps only the flags that are in mask as well (~0u restores
// the full set). set_cpu_mask_for_testing (base/kernel_table.h) also refills the kernel tables.
void mask_cpu_flags_for_testing(uint32_t mask);

}  // namespace sty

#endif  // STY_BASE_CPU_H_
