// Shared scaffolding of the SIMD kernel tests: the ISA variants this target builds, the kinds of
// input fill and the row widths on and off the vector grid.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/cpu.h"

namespace sty::test {

struct Isa {
  const char* name;
  uint32_t flags;  // everything this variant needs
};

inline constexpr Isa kReference{"reference", 0};

// The x86 variants a suite has (suites differ), or NEON on ARM; then the reference if asked for.
inline std::vector<Isa> target_isas([[maybe_unused]] std::initializer_list<Isa> x86,
                                    bool with_reference) {
  std::vector<Isa> out;
#if defined(__x86_64__)
  out.assign(x86);
#elif defined(__ARM_NEON)
  out.push_back({"neon", sty::kCpuNeon});
#endif
  if (with_reference) out.push_back(kReference);
  return out;
}

// A unit's table filled for flags alone, as its init fills the library's table.
template <typename Table>
Table kernels_for(void (*init)(Table*, uint32_t), uint32_t flags) {
  Table table{};
  init(&table, flags);
  return table;
}

// True when this CPU cannot run the variant, so its test is skipped.
inline bool cpu_lacks(const Isa& isa) { return (sty::cpu_flags() & isa.flags) != isa.flags; }

// Each suite builds its own values for these (its checker pattern suits its data layout).
enum class Fill { kRandom, kZero, kFull, kChecker, kSparse };
inline constexpr Fill kFills[] = {Fill::kRandom, Fill::kZero, Fill::kFull, Fill::kChecker};

// first, first + step, ... up to last (every tail of two 32-byte vectors), then longer rows.
inline std::vector<int32_t> simd_widths(std::initializer_list<int32_t> longer = {176, 1283},
                                        int32_t first = 1, int32_t last = 2 * 32 + 3,
                                        int32_t step = 1) {
  std::vector<int32_t> out;
  for (int32_t w = first; w <= last; w += step) out.push_back(w);
  out.insert(out.end(), longer);
  return out;
}

}  // namespace sty::test
