// The per-instruction-set kernel harness, in the shape of dav1d's checkasm: every kernel of every
// table, from each instruction set this target has kernels for, called beside its scalar reference
// on the same inputs (random and extreme, at widths on and off the vector grid), with guard
// elements around every output. The kernel tests and the kernel benchmark share it.
#ifndef STY_TESTS_KERNELS_KERNEL_CHECK_H_
#define STY_TESTS_KERNELS_KERNEL_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/cpu.h"

namespace sty::check {

struct Isa {
  const char* name;
  uint32_t flag;
};

// The instruction sets this target has kernels for, in the order the inits apply them.
inline std::vector<Isa> built_isas() {
  std::vector<Isa> out;
  for (const Isa& isa : {Isa{"sse2", kCpuSse2}, Isa{"avx2", kCpuAvx2}, Isa{"neon", kCpuNeon},
                         Isa{"simd128", kCpuSimd128}}) {
    if (kCpuBuilt & isa.flag) out.push_back(isa);
  }
  return out;
}

// False when this CPU (or the environment's mask) rules the instruction set out.
inline bool cpu_has(const Isa& isa) { return (cpu_flags() & isa.flag) != 0; }

// A table filled for the given flags alone; flags 0 gives the references. One instruction set's
// flag gives its own kernels over the references, so each set is checked on its own.
template <typename Table>
Table table_for(void (*init)(Table*, uint32_t), uint32_t flags) {
  Table table{};
  init(&table, flags);
  return table;
}

// Kinds of input. kChecker alternates 0 and the maximum with a phase that moves every five
// elements, so it meets every lane of a vector on both sides and every channel of packed pixels;
// kSparse is mostly 0 with scattered 1s, as the ball fill's masks are.
enum class Fill { kRandom, kZero, kMax, kChecker, kSparse };
inline constexpr Fill kFills[] = {Fill::kRandom, Fill::kZero, Fill::kMax, Fill::kChecker};

inline const char* fill_name(Fill fill) {
  switch (fill) {
    case Fill::kRandom:
      return "random";
    case Fill::kZero:
      return "zero";
    case Fill::kMax:
      return "max";
    case Fill::kChecker:
      return "checker";
    case Fill::kSparse:
      return "sparse";
  }
  return "?";
}

// n values of the fill, at most max (compared as unsigned); phase shifts the checkerboard (a row
// below another flips it).
template <typename T>
std::vector<T> values(size_t n, Fill fill, uint32_t seed, T max = std::numeric_limits<T>::max(),
                      size_t phase = 0) {
  std::vector<T> v(n);
  std::mt19937 rng(seed);
  const uint64_t top = static_cast<std::make_unsigned_t<T>>(max);  // -1: every bit pattern
  for (size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::kRandom:
        v[i] = static_cast<T>(rng() % (top + 1));
        break;
      case Fill::kZero:
        v[i] = 0;
        break;
      case Fill::kMax:
        v[i] = max;
        break;
      case Fill::kChecker:
        v[i] = (i + i / 5 + phase) % 2 ? max : 0;
        break;
      case Fill::kSparse:
        v[i] = static_cast<T>(rng() % 17 == 0 ? 1 : 0);
        break;
    }
  }
  return v;
}

// first, first + step, ... up to last (by default every tail of two 32-byte vectors), then longer.
inline std::vector<int32_t> widths(std::initializer_list<int32_t> longer = {176, 1283},
                                   int32_t first = 1, int32_t last = 2 * 32 + 3, int32_t step = 1) {
  std::vector<int32_t> out;
  for (int32_t w = first; w <= last; w += step) out.push_back(w);
  out.insert(out.end(), longer);
  return out;
}

// One output of n elements with guard elements on both sides, in two copies: the reference's and
// the variant's. Both start from the same contents (a fill that unwritten elements show up in, or
// the given values for kernels that work in place).
template <typename T>
class Out {
 public:
  static constexpr size_t kGuard = 64 / sizeof(T) < 8 ? 8 : 64 / sizeof(T);

  explicit Out(size_t n, T start = static_cast<T>(0x3C)) : Out(std::vector<T>(n, start)) {}
  explicit Out(const std::vector<T>& start) : n_(start.size()) {
    ref_.assign(kGuard, guard_value());
    ref_.insert(ref_.end(), start.begin(), start.end());
    ref_.insert(ref_.end(), kGuard, guard_value());
    opt_ = ref_;
  }

  T* ref() { return ref_.data() + kGuard; }
  T* opt() { return opt_.data() + kGuard; }
  const T* ref() const { return ref_.data() + kGuard; }
  const T* opt() const { return opt_.data() + kGuard; }
  size_t size() const { return n_; }

  // Empty when the variant's copy equals the reference's, guards included; otherwise where the
  // first difference lies (negative or past the end: a write outside the output).
  std::string difference() const {
    for (size_t i = 0; i < ref_.size(); ++i) {
      if (ref_[i] == opt_[i]) continue;
      const auto at = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kGuard);
      const bool inside = at >= 0 && static_cast<size_t>(at) < n_;
      return std::string(inside ? "first difference at " : "write outside the output at ") +
             std::to_string(at) + " of " + std::to_string(n_) + ": reference " +
             std::to_string(+ref_[i]) + ", variant " + std::to_string(+opt_[i]);
    }
    return {};
  }

 private:
  static T guard_value() { return static_cast<T>(0xA5A5A5A5u); }

  size_t n_;
  std::vector<T> ref_;
  std::vector<T> opt_;
};

// Out arguments stand for their reference copy in the reference's call and for the variant's copy
// in the variant's call; every other argument is passed to both as it is.
template <typename T>
T* side(Out<T>& out, bool variant) {
  return variant ? out.opt() : out.ref();
}
template <typename A>
A&& side(A&& argument, bool) {
  return std::forward<A>(argument);
}

// The reference and a variant of one kernel.
template <typename Fn>
struct Pair;

template <typename R, typename... Params>
struct Pair<R (*)(Params...)> {
  using Fn = R (*)(Params...);
  Fn ref;
  Fn opt;

  // True when the variant is a kernel of its own, not the reference left in place.
  bool own() const { return opt != ref; }

  // Calls the reference, then the variant; for kernels that return a value, both values.
  template <typename... Args>
  auto call(Args&&... args) const {
    if constexpr (std::is_void_v<R>) {
      ref(side(args, false)...);
      opt(side(args, true)...);
    } else {
      const R expected = ref(side(args, false)...);
      const R actual = opt(side(args, true)...);
      return std::pair<R, R>(expected, actual);
    }
  }
};

}  // namespace sty::check

#endif  // STY_TESTS_KERNELS_KERNEL_CHECK_H_
