#include "base/cpu.h"

namespace sty {
namespace {

uint32_t detect_cpu_flags() {
  uint32_t flags = 0;
#if defined(__x86_64__)
  __builtin_cpu_init();  // may run before libgcc's own constructor
  flags |= kCpuSse2;
  if (__builtin_cpu_supports("avx2")) flags |= kCpuAvx2;
#elif defined(__ARM_NEON)
  flags |= kCpuNeon;
#endif
  return flags;
}

}  // namespace

namespace cpu_internal {
uint32_t g_cpu_flags = detect_cpu_flags();
}

void set_cpu_mask_for_testing(uint32_t mask) {
  cpu_internal::g_cpu_flags = detect_cpu_flags() & mask;
}

}  // namespace sty
