#include "base/cpu.h"

#include <pthread.h>

#include <cstdlib>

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
#elif defined(__wasm_simd128__)
  flags |= kCpuSimd128;
#endif
  return flags;
}

uint32_t environment_mask() {
  const char* disable = std::getenv("STY_DISABLE_SIMD");
  if (disable && disable[0] != '\0' && !(disable[0] == '0' && disable[1] == '\0')) return 0;
  const char* mask = std::getenv("STY_CPU_MASK");
  if (mask && mask[0] != '\0') return static_cast<uint32_t>(std::strtoul(mask, nullptr, 0));
  return ~0u;
}

pthread_once_t g_detect_once = PTHREAD_ONCE_INIT;
uint32_t g_available = 0;  // detected, built and allowed by the environment
uint32_t g_test_mask = ~0u;

void detect() { g_available = detect_cpu_flags() & kCpuBuilt & environment_mask(); }

}  // namespace

uint32_t cpu_flags() {
  pthread_once(&g_detect_once, detect);
  return g_available & g_test_mask;
}

void mask_cpu_flags_for_testing(uint32_t mask) { g_test_mask = mask; }

}  // namespace sty
