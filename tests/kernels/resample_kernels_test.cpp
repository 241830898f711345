// The resampling and chroma-layout row kernels against their references. Inputs are exactly as
// long as a kernel may read, so a sanitizer sees any read past them.
#include <vector>

#include "kernels/kernel_test.h"
#include "resample/chroma_layout.h"
#include "resample/enlarge.h"
#include "resample/reduce.h"

namespace {

using sty::check::Fill;
using sty::check::kFills;
using sty::check::Out;
using sty::resample::ChromaLayoutKernels;
using sty::resample::EnlargeKernels;
using sty::resample::ReduceKernels;

// A new kernel in a table needs its test here.
static_assert(sizeof(EnlargeKernels) == 3 * sizeof(void*));
static_assert(sizeof(ReduceKernels) == 2 * sizeof(void*));
static_assert(sizeof(ChromaLayoutKernels) == 2 * sizeof(void*));

using EnlargeKernelsTest =
    sty::check::KernelTest<EnlargeKernels, sty::resample::init_enlarge_kernels>;
using ReduceKernelsTest = sty::check::KernelTest<ReduceKernels, sty::resample::init_reduce_kernels>;
using ChromaLayoutKernelsTest =
    sty::check::KernelTest<ChromaLayoutKernels, sty::resample::init_chroma_layout_kernels>;

std::vector<uint8_t> input(Fill fill, int32_t size, int32_t seed) {
  return sty::check::values<uint8_t>(static_cast<size_t>(size), fill, static_cast<uint32_t>(seed));
}

// The row kernels' counts are samples or pairs; outputs are 1, 2 or 4 bytes per count.
TEST_P(EnlargeKernelsTest, EnlargeRow) {
  STY_KERNEL_PAIR(k, &EnlargeKernels::enlarge_row);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto in = input(fill, n, n);
      Out<uint8_t> out(2 * static_cast<size_t>(n));
      k.call(in.data(), out, n);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " count " << n;
    }
  }
}

TEST_P(EnlargeKernelsTest, EnlargePairsRow) {
  STY_KERNEL_PAIR(k, &EnlargeKernels::enlarge_pairs_row);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto in = input(fill, 2 * n, n + 1);
      Out<uint8_t> out(4 * static_cast<size_t>(n));
      k.call(in.data(), out, n);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " count " << n;
    }
  }
}

TEST_P(EnlargeKernelsTest, HalfBlendRow) {
  STY_KERNEL_PAIR(k, &EnlargeKernels::half_blend_row);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto upper = input(fill, n, n + 2), lower = input(Fill::kRandom, n, n + 3);
      Out<uint8_t> out(static_cast<size_t>(n));
      k.call(upper.data(), lower.data(), out, static_cast<ptrdiff_t>(n));
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " bytes " << n;
    }
  }
}

// The banded enlargement blends a row over its own upper input.
TEST_P(EnlargeKernelsTest, HalfBlendRowInPlace) {
  STY_KERNEL_PAIR(k, &EnlargeKernels::half_blend_row);
  for (const int32_t n : sty::check::widths()) {
    auto in_place = input(Fill::kRandom, n, n + 4);
    const auto lower = input(Fill::kRandom, n, n + 5);
    std::vector<uint8_t> expected(static_cast<size_t>(n));
    ref().half_blend_row(in_place.data(), lower.data(), expected.data(), n);
    opt().half_blend_row(in_place.data(), lower.data(), in_place.data(), n);
    ASSERT_EQ(in_place, expected) << "bytes " << n;
  }
}

TEST_P(ReduceKernelsTest, ShrinkRow) {
  STY_KERNEL_PAIR(k, &ReduceKernels::shrink_row);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto in = input(fill, 2 * n, n);
      Out<uint8_t> out(static_cast<size_t>(n));
      k.call(in.data(), out, n);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " count " << n;
    }
  }
}

TEST_P(ReduceKernelsTest, ShrinkPairsRow) {
  STY_KERNEL_PAIR(k, &ReduceKernels::shrink_pairs_row);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto in = input(fill, 4 * n, n + 1);
      Out<uint8_t> out(2 * static_cast<size_t>(n));
      k.call(in.data(), out, n);
      ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " count " << n;
    }
  }
}

TEST_P(ChromaLayoutKernelsTest, Interleave) {
  STY_KERNEL_PAIR(k, &ChromaLayoutKernels::interleave);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto u = input(fill, n, n), v = input(Fill::kRandom, n, n + 1);
      Out<uint8_t> vu(2 * static_cast<size_t>(n));
      k.call(u.data(), v.data(), vu, n);
      ASSERT_EQ(vu.difference(), "") << sty::check::fill_name(fill) << " pairs " << n;
    }
  }
}

TEST_P(ChromaLayoutKernelsTest, Deinterleave) {
  STY_KERNEL_PAIR(k, &ChromaLayoutKernels::deinterleave);
  for (const int32_t n : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto vu = input(fill, 2 * n, n + 2);
      Out<uint8_t> u(static_cast<size_t>(n)), v(static_cast<size_t>(n));
      k.call(vu.data(), u, v, n);
      ASSERT_EQ(u.difference(), "") << sty::check::fill_name(fill) << " pairs " << n;
      ASSERT_EQ(v.difference(), "") << sty::check::fill_name(fill) << " pairs " << n;
    }
  }
}

STY_INSTANTIATE_KERNEL_TESTS(EnlargeKernelsTest);
STY_INSTANTIATE_KERNEL_TESTS(ReduceKernelsTest);
STY_INSTANTIATE_KERNEL_TESTS(ChromaLayoutKernelsTest);

}  // namespace
