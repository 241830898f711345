// CPU features the SIMD kernels may use: what the machine has, ANDed with a mask tests can lower.
#ifndef STY_BASE_CPU_H_
#define STY_BASE_CPU_H_

#include <cstdint>

namespace sty {

enum CpuFlag : uint32_t {
  kCpuSse2 = 1u << 0,  // x86-64 baseline
  kCpuAvx2 = 1u << 1,  // x86-64, detected at run time (CPU and OS)
  kCpuNeon = 1u << 2,  // 32-bit ARM, known at compile time
};

namespace cpu_internal {
extern uint32_t g_cpu_flags;  // detected & mask; written only by set_cpu_mask_for_testing
}

// Flags kernel tables are filled from; 0 selects the scalar reference kernels everywhere.
inline uint32_t cpu_flags() { return cpu_internal::g_cpu_flags; }

// Tests only, while no other thread runs the library: keeps the detected flags that are in mask.
void set_cpu_mask_for_testing(uint32_t mask);

}  // namespace sty

#endif  // STY_BASE_CPU_H_
