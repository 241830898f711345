// The edge overlay's row kernels, and the driver that runs them over a plane, against the
// references.
#include <vector>

#include "edges/darken.h"
#include "kernels/kernel_test.h"

namespace {

using sty::check::Fill;
using sty::check::kFills;
using sty::check::Out;
using sty::edges::EdgeKernels;

// A new kernel in the table needs its test here.
static_assert(sizeof(EdgeKernels) == 4 * sizeof(void*));

using EdgeKernelsTest = sty::check::KernelTest<EdgeKernels, sty::edges::init_edge_kernels>;

// Row row of three: a checkerboard flips between rows, so vertical drops are 255 too.
std::vector<uint8_t> row_of(Fill fill, int32_t width, uint32_t seed, int row) {
  return sty::check::values<uint8_t>(static_cast<size_t>(width), fill, seed * 7 + row, 255,
                                     static_cast<size_t>(row));
}

TEST_P(EdgeKernelsTest, SmoothRow) {
  STY_KERNEL_PAIR(k, &EdgeKernels::smooth_row);
  for (const int32_t w : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto src = row_of(fill, w, w, 0);
      Out<uint8_t> dst(row_of(fill, w, w, 1));  // the two end bytes must stay as they are
      k.call(src.data(), dst, w);
      ASSERT_EQ(dst.difference(), "") << sty::check::fill_name(fill) << " width " << w;
    }
  }
}

TEST_P(EdgeKernelsTest, SmoothColumns) {
  STY_KERNEL_PAIR(k, &EdgeKernels::smooth_columns);
  for (const int32_t w : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto upper = row_of(fill, w, w, 0), lower = row_of(fill, w, w, 2);
      Out<uint8_t> row(row_of(fill, w, w, 1));
      k.call(upper.data(), row, lower.data(), w);
      ASSERT_EQ(row.difference(), "") << sty::check::fill_name(fill) << " width " << w;
    }
  }
}

TEST_P(EdgeKernelsTest, StrengthRow) {
  STY_KERNEL_PAIR(k, &EdgeKernels::strength_row);
  for (const int32_t w : sty::check::widths()) {
    for (const Fill fill : kFills) {
      const auto upper = row_of(fill, w, w + 1, 0), row = row_of(fill, w, w + 1, 1),
                 lower = row_of(fill, w, w + 1, 2);
      Out<uint8_t> strength(static_cast<size_t>(w), 0x5A);  // every byte of the row is written
      const auto [expected, actual] = k.call(upper.data(), row.data(), lower.data(), strength, w);
      ASSERT_EQ(actual, expected) << sty::check::fill_name(fill) << " width " << w;
      ASSERT_EQ(strength.difference(), "") << sty::check::fill_name(fill) << " width " << w;
    }
  }
}

// Every count of table entries the lookups may need, the strongest edge among them.
TEST_P(EdgeKernelsTest, DarkenRow) {
  STY_KERNEL_PAIR(k, &EdgeKernels::darken_row);
  const auto weight = sty::check::values<uint8_t>(256, Fill::kRandom, 99);
  for (const int32_t w : sty::check::widths()) {
    for (const int strongest : {0, 15, 16, 31, 32, 63, 64, 100, 128, 191, 192, 255}) {
      // Strengths up to the strongest, or, every other time, up to a ceiling of their own in each
      // sixteen, as a frame's are far from its strongest edge in most places.
      for (const bool ceilings : {false, true}) {
        auto strength = sty::check::values<uint8_t>(static_cast<size_t>(w), Fill::kRandom,
                                                    static_cast<uint32_t>(w + strongest));
        for (int32_t x = 0; x < w; ++x) {
          const int ceiling = ceilings ? (x / 16 * 53) % (strongest + 1) : strongest;
          strength[x] = static_cast<uint8_t>(strength[x] % (ceiling + 1));
        }
        strength[w - 1] = static_cast<uint8_t>(strongest);
        for (const Fill fill : kFills) {
          Out<uint8_t> out(row_of(fill, w, w, 3));
          k.call(out, strength.data(), weight.data(), static_cast<uint8_t>(strongest), w);
          ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " width " << w
                                          << " strongest " << strongest << " ceilings " << ceilings;
        }
      }
    }
  }
}

// The whole driver through both tables, at sizes whose rows end off the vector grid.
TEST_P(EdgeKernelsTest, SmoothAndMeasureOnAPlane) {
  for (const int32_t w : sty::check::widths()) {
    if (w < 3) continue;
    const int32_t h = 7 + w % 5;
    const size_t n = static_cast<size_t>(w) * h;
    const auto src = sty::check::values<uint8_t>(n, Fill::kRandom, static_cast<uint32_t>(5 * w));
    Out<uint8_t> smooth(n);
    Out<uint8_t> strength(n);
    const uint8_t expected =
        sty::edges::smooth_and_measure(ref(), src.data(), w, smooth.ref(), strength.ref(), w, h);
    const uint8_t actual =
        sty::edges::smooth_and_measure(opt(), src.data(), w, smooth.opt(), strength.opt(), w, h);
    ASSERT_EQ(actual, expected) << "width " << w;
    ASSERT_EQ(smooth.difference(), "") << "width " << w;
    ASSERT_EQ(strength.difference(), "") << "width " << w;
  }
}

STY_INSTANTIATE_KERNEL_TESTS(EdgeKernelsTest);

}  // namespace
