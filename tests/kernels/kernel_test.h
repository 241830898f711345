// GoogleTest side of the kernel harness: a fixture per kernel table, run once per instruction set.
#ifndef STY_TESTS_KERNELS_KERNEL_TEST_H_
#define STY_TESTS_KERNELS_KERNEL_TEST_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kernels/kernel_check.h"

namespace sty::check {

// The tests of one table. ref() holds the references, opt() the kernels of the instruction set
// under test over them; a CPU without the set skips.
template <typename Table, void (*kInit)(Table*, uint32_t)>
class KernelTest : public ::testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    if (!cpu_has(GetParam())) GTEST_SKIP() << "CPU lacks " << GetParam().name;
    ref_ = table_for(kInit, 0);
    opt_ = table_for(kInit, GetParam().flag);
  }

  template <typename Fn>
  Pair<Fn> kernel(Fn Table::*slot) const {
    return {ref_.*slot, opt_.*slot};
  }
  const Table& ref() const { return ref_; }
  const Table& opt() const { return opt_; }

 private:
  Table ref_{};
  Table opt_{};
};

inline void PrintTo(const Isa& isa, std::ostream* os) { *os << isa.name; }

inline std::string isa_name(const ::testing::TestParamInfo<Isa>& info) { return info.param.name; }

}  // namespace sty::check

// The kernel in slot of both tables, as pair; a test whose instruction set has no kernel of its own
// there is skipped.
#define STY_KERNEL_PAIR(pair, slot)     \
  const auto pair = this->kernel(slot); \
  if (!pair.own()) GTEST_SKIP() << GetParam().name << " keeps the reference"

// Runs every test of the suite once per instruction set built into this target (none: no runs).
#define STY_INSTANTIATE_KERNEL_TESTS(suite)                                             \
  INSTANTIATE_TEST_SUITE_P(Isa, suite, ::testing::ValuesIn(::sty::check::built_isas()), \
                           ::sty::check::isa_name);                                     \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite)

#endif  // STY_TESTS_KERNELS_KERNEL_TEST_H_
