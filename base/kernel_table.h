// The one way a unit dispatches its kernels. A unit has a table (a struct of kernel pointers) and
// an init that fills it with the scalar references, then lets the init of every instruction set
// that the flags allow overwrite what it implements; each of those inits lives in its set's file
// (name_sse2.cpp, name_avx2.cpp, name_neon.cpp, ...). KernelTable holds the table the library
// reads: filled once, on first use, for cpu_flags(), safely from any thread.
#ifndef STY_BASE_KERNEL_TABLE_H_
#define STY_BASE_KERNEL_TABLE_H_

#include <pthread.h>

#include <cstdint>

#include "base/cpu.h"

namespace sty {

// A filled table, listed so that set_cpu_mask_for_testing can refill it.
struct KernelTableLink {
  void (*refill)(uint32_t cpu_flags);
  KernelTableLink* next;
};
void link_kernel_table(KernelTableLink* link);

// Tests only, while no other thread runs the library: keeps the CPU flags that are in mask as well
// and refills every kernel table filled so far (~0u restores the full set).
void set_cpu_mask_for_testing(uint32_t mask);

template <typename Table, void (*kInit)(Table*, uint32_t)>
class KernelTable {
 public:
  static const Table& get() {
    pthread_once(&once_, fill);
    return table_;
  }

 private:
  static void refill(uint32_t flags) { kInit(&table_, flags); }
  static void fill() {
    refill(cpu_flags());
    link_kernel_table(&link_);
  }

  static inline pthread_once_t once_ = PTHREAD_ONCE_INIT;
  static inline Table table_{};
  static inline KernelTableLink link_{refill, nullptr};
};

}  // namespace sty

#endif  // STY_BASE_KERNEL_TABLE_H_
