#include "base/kernel_table.h"

#include <atomic>
#include <cstdint>

#include "base/cpu.h"

namespace sty {
namespace {

std::atomic<KernelTableLink*> g_tables{nullptr};

}  // namespace

void link_kernel_table(KernelTableLink* link) {
  link->next = g_tables.load(std::memory_order_relaxed);
  while (!g_tables.compare_exchange_weak(link->next, link, std::memory_order_release,
                                         std::memory_order_relaxed)) {
  }
}

void set_cpu_mask_for_testing(uint32_t mask) {
  mask_cpu_flags_for_testing(mask);
  const uint32_t flags = cpu_flags();
  for (KernelTableLink* t = g_tables.load(std::memory_order_acquire); t; t = t->next) {
    t->refill(flags);
  }
}

}  // namespace sty
