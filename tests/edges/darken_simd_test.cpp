// Every optimised edge-overlay kernel against its reference, on random and extreme rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edges/darken.h"
#include "base/cpu.h"
#include "support/simd_support.h"
#include "support/test_support.h"

namespace {

using sty::edges::EdgeKernels;
using sty::test::Fill;
using sty::test::Isa;
using sty::test::kFills;

// Three rows of width bytes; a checkerboard flips between rows so vertical drops are 255 too.
std::vector<uint8_t> make_row(Fill fill, int width, uint32_t seed, int row) {
  switch (fill) {
    case Fill::kRandom:
      return sty::test::random_bytes(width, seed * 7 + row);
    case Fill::kZero:
      return std::vector<uint8_t>(width, 0);
    case Fill::kFull:
      return std::vector<uint8_t>(width, 255);
    case Fill::kChecker: {
      std::vector<uint8_t> v(width);
      for (int x = 0; x < width; ++x) v[x] = ((x + row) & 1) ? 255 : 0;
      return v;
    }
    case Fill::kSparse:
      break;
  }
  return {};
}

constexpr int kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;

// An output row with guard bytes either side; the row itself starts as a copy of init.
std::vector<uint8_t> guarded(const std::vector<uint8_t>& init) {
  std::vector<uint8_t> v(init.size() + 2 * kGuard, kGuardByte);
  std::copy(init.begin(), init.end(), v.begin() + kGuard);
  return v;
}

void expect_same(const std::vector<uint8_t>& ref, const std::vector<uint8_t>& opt) {
  ASSERT_EQ(ref.size(), opt.size());
  for (int g = 0; g < kGuard; ++g) {
    ASSERT_EQ(opt[g], kGuardByte) << "write before the row at " << g - kGuard;
    ASSERT_EQ(opt[opt.size() - 1 - g], kGuardByte) << "write after the row";
  }
  for (size_t i = 0; i < ref.size(); ++i) {
    ASSERT_EQ(ref[i], opt[i]) << "first difference at x = " << static_cast<int>(i) - kGuard;
  }
}

struct Case {
  Isa isa;
  int width;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Isa& isa :
       sty::test::target_isas({{"sse2", sty::kCpuSse2}, {"avx2", sty::kCpuSse2 | sty::kCpuAvx2}},
                              false)) {
    for (const int w : sty::test::simd_widths()) out.push_back({isa, w});
  }
  return out;
}

class EdgeKernelsSimd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Isa& isa = GetParam().isa;
    if (sty::test::cpu_lacks(isa)) GTEST_SKIP() << isa.name << " not available";
    sty::edges::init_edge_kernels(&ref_, 0);
    sty::edges::init_edge_kernels(&opt_, isa.flags);
  }
  EdgeKernels ref_{};
  EdgeKernels opt_{};
};

TEST_P(EdgeKernelsSimd, SmoothingRowsMatchReference) {
  const int w = GetParam().width;
  for (const Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    const auto upper = make_row(fill, w, w, 0), row = make_row(fill, w, w, 1),
               lower = make_row(fill, w, w, 2);
    auto ref = guarded(row), opt = guarded(row);
    ref_.smooth_row(upper.data(), ref.data() + kGuard, w);
    opt_.smooth_row(upper.data(), opt.data() + kGuard, w);
    expect_same(ref, opt);
    ref_.smooth_columns(upper.data(), ref.data() + kGuard, lower.data(), w);
    opt_.smooth_columns(upper.data(), opt.data() + kGuard, lower.data(), w);
    expect_same(ref, opt);
  }
}

TEST_P(EdgeKernelsSimd, StrengthRowMatchesReference) {
  const int w = GetParam().width;
  for (const Fill fill : kFills) {
    SCOPED_TRACE(static_cast<int>(fill));
    const auto upper = make_row(fill, w, w + 1, 0), row = make_row(fill, w, w + 1, 1),
               lower = make_row(fill, w, w + 1, 2);
    const std::vector<uint8_t> junk(w, 0x5A);  // every byte of the row must be written
    auto ref = guarded(junk), opt = guarded(junk);
    const uint8_t ref_max =
        ref_.strength_row(upper.data(), row.data(), lower.data(), ref.data() + kGuard, w);
    const uint8_t opt_max =
        opt_.strength_row(upper.data(), row.data(), lower.data(), opt.data() + kGuard, w);
    EXPECT_EQ(ref_max, opt_max);
    expect_same(ref, opt);
  }
}

TEST_P(EdgeKernelsSimd, DarkenRowMatchesReferenceForEveryTableCount) {
  const int w = GetParam().width;
  const std::vector<uint8_t> weight = sty::test::random_bytes(256, 99);
  for (const int strongest : {0, 15, 16, 31, 32, 100, 255}) {
    SCOPED_TRACE(strongest);
    std::vector<uint8_t> strength = sty::test::random_bytes(w, w + strongest);
    for (uint8_t& s : strength) s = static_cast<uint8_t>(s % (strongest + 1));
    if (w > 0) strength[w - 1] = static_cast<uint8_t>(strongest);
    for (const Fill fill : kFills) {
      auto ref = guarded(make_row(fill, w, w, 3)), opt = ref;
      ref_.darken_row(ref.data() + kGuard, strength.data(), weight.data(),
                      static_cast<uint8_t>(strongest), w);
      opt_.darken_row(opt.data() + kGuard, strength.data(), weight.data(),
                      static_cast<uint8_t>(strongest), w);
      expect_same(ref, opt);
    }
  }
}

// The whole driver through both tables, at sizes whose rows end off the vector grid.
TEST_P(EdgeKernelsSimd, SmoothAndMeasureMatchesReferenceOnAPlane) {
  const int w = GetParam().width;
  if (w < 3) GTEST_SKIP() << "the smoothing needs 3 x 3";
  const int h = 7 + w % 5;
  const std::vector<uint8_t> src = sty::test::random_bytes(w * h, 5 * w);
  std::vector<uint8_t> ref_smooth(w * h), opt_smooth(w * h), ref_strength(w * h, 1),
      opt_strength(w * h, 2);
  const uint8_t ref_max = sty::edges::smooth_and_measure(ref_, src.data(), w, ref_smooth.data(),
                                                         ref_strength.data(), w, h);
  const uint8_t opt_max = sty::edges::smooth_and_measure(opt_, src.data(), w, opt_smooth.data(),
                                                         opt_strength.data(), w, h);
  EXPECT_EQ(ref_max, opt_max);
  EXPECT_EQ(ref_smooth, opt_smooth);
  EXPECT_EQ(ref_strength, opt_strength);
}

INSTANTIATE_TEST_SUITE_P(EdgeKernels, EdgeKernelsSimd, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.isa.name) + "_" +
                                  std::to_string(p.param.width);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EdgeKernelsSimd);

}  // namespace
