// Every optimised resampling and chroma-layout kernel against its reference, on random and extreme
// rows at widths on and off the vector grid, with guard bytes around every output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resample/chroma_layout.h"
#include "resample/enlarge.h"
#include "resample/reduce.h"
#include "base/cpu.h"
#include "support/simd_support.h"
#include "support/test_support.h"

namespace {

using sty::test::Fill;
using sty::test::Isa;
using sty::test::kFills;

// Exactly size bytes, so a sanitizer sees any read past the input.
std::vector<uint8_t> input(Fill fill, int size, uint32_t seed) {
  switch (fill) {
    case Fill::kRandom:
      return sty::test::random_bytes(size, seed);
    case Fill::kZero:
      return std::vector<uint8_t>(size, 0);
    case Fill::kFull:
      return std::vector<uint8_t>(size, 255);
    case Fill::kChecker: {
      std::vector<uint8_t> v(size);
      for (int i = 0; i < size; ++i) v[i] = (i & 1) ? 255 : 0;
      return v;
    }
    case Fill::kSparse:
      break;
  }
  return {};
}

constexpr int kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;

// size output bytes between guards, the output itself prefilled so unwritten bytes show.
struct Guarded {
  std::vector<uint8_t> bytes;
  explicit Guarded(int size) : bytes(std::max(size, 0) + 2 * kGuard, kGuardByte) {
    std::fill_n(bytes.begin() + kGuard, std::max(size, 0), 0x3C);
  }
  uint8_t* data() { return bytes.data() + kGuard; }
};

void expect_same(const Guarded& ref, const Guarded& opt) {
  for (int g = 0; g < kGuard; ++g) {
    ASSERT_EQ(opt.bytes[g], kGuardByte) << "write before the output";
    ASSERT_EQ(opt.bytes[opt.bytes.size() - 1 - g], kGuardByte) << "write after the output";
  }
  for (size_t i = 0; i < ref.bytes.size(); ++i) {
    ASSERT_EQ(ref.bytes[i], opt.bytes[i]) << "first difference at byte " << int(i) - kGuard;
  }
}

struct Case {
  Isa isa;
  int count;  // samples or pairs of the kernel's row
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Isa& isa : sty::test::target_isas({{"sse2", sty::kCpuSse2}}, false)) {
    for (const int n : sty::test::simd_widths()) out.push_back({isa, n});
  }
  return out;
}

class ResampleKernelsSimd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Isa& isa = GetParam().isa;
    if (sty::test::cpu_lacks(isa)) GTEST_SKIP() << isa.name << " not available";
    sty::resample::init_enlarge_kernels(&enlarge_ref_, 0);
    sty::resample::init_enlarge_kernels(&enlarge_opt_, isa.flags);
    sty::resample::init_reduce_kernels(&reduce_ref_, 0);
    sty::resample::init_reduce_kernels(&reduce_opt_, isa.flags);
    sty::resample::init_chroma_layout_kernels(&layout_ref_, 0);
    sty::resample::init_chroma_layout_kernels(&layout_opt_, isa.flags);
  }
  sty::resample::EnlargeKernels enlarge_ref_{}, enlarge_opt_{};
  sty::resample::ReduceKernels reduce_ref_{}, reduce_opt_{};
  sty::resample::ChromaLayoutKernels layout_ref_{}, layout_opt_{};
};

TEST_P(ResampleKernelsSimd, EnlargeRowsMatchReference) {
  const int n = GetParam().count;
  for (const Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    const auto luma = input(fill, n, n);
    Guarded ref(2 * n), opt(2 * n);
    enlarge_ref_.enlarge_row(luma.data(), ref.data(), n);
    enlarge_opt_.enlarge_row(luma.data(), opt.data(), n);
    expect_same(ref, opt);

    const auto pairs = input(fill, 2 * n, n + 1);
    Guarded ref_pairs(4 * n), opt_pairs(4 * n);
    enlarge_ref_.enlarge_pairs_row(pairs.data(), ref_pairs.data(), n);
    enlarge_opt_.enlarge_pairs_row(pairs.data(), opt_pairs.data(), n);
    expect_same(ref_pairs, opt_pairs);

    const auto upper = input(fill, n, n + 2), lower = input(Fill::kRandom, n, n + 3);
    Guarded ref_blend(n), opt_blend(n);
    enlarge_ref_.half_blend_row(upper.data(), lower.data(), ref_blend.data(), n);
    enlarge_opt_.half_blend_row(upper.data(), lower.data(), opt_blend.data(), n);
    expect_same(ref_blend, opt_blend);
  }
}

TEST_P(ResampleKernelsSimd, ShrinkRowsMatchReference) {
  const int n = GetParam().count;
  for (const Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    const auto luma = input(fill, 2 * n, n);
    Guarded ref(n), opt(n);
    reduce_ref_.shrink_row(luma.data(), ref.data(), n);
    reduce_opt_.shrink_row(luma.data(), opt.data(), n);
    expect_same(ref, opt);

    const auto pairs = input(fill, 4 * n, n + 1);
    Guarded ref_pairs(2 * n), opt_pairs(2 * n);
    reduce_ref_.shrink_pairs_row(pairs.data(), ref_pairs.data(), n);
    reduce_opt_.shrink_pairs_row(pairs.data(), opt_pairs.data(), n);
    expect_same(ref_pairs, opt_pairs);
  }
}

TEST_P(ResampleKernelsSimd, ChromaLayoutMatchesReferenceBothWays) {
  const int n = GetParam().count;
  for (const Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    const auto u = input(fill, n, n), v = input(Fill::kRandom, n, n + 1);
    Guarded ref(2 * n), opt(2 * n);
    layout_ref_.interleave(u.data(), v.data(), ref.data(), n);
    layout_opt_.interleave(u.data(), v.data(), opt.data(), n);
    expect_same(ref, opt);

    const auto vu = input(fill, 2 * n, n + 2);
    Guarded ref_u(n), ref_v(n), opt_u(n), opt_v(n);
    layout_ref_.deinterleave(vu.data(), ref_u.data(), ref_v.data(), n);
    layout_opt_.deinterleave(vu.data(), opt_u.data(), opt_v.data(), n);
    expect_same(ref_u, opt_u);
    expect_same(ref_v, opt_v);
  }
}

INSTANTIATE_TEST_SUITE_P(ResampleKernels, ResampleKernelsSimd, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.isa.name) + "_" +
                                  std::to_string(p.param.count);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ResampleKernelsSimd);

}  // namespace
