// The refined look's kernels against their references.
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernels/kernel_test.h"
#include "refine/refine.h"

namespace {

using sty::check::Fill;
using sty::check::Out;
using sty::refine::PaintRow;
using sty::refine::RefineKernels;
using sty::refine::RelaxRow;

// A new kernel in the table needs its test here.
static_assert(sizeof(RefineKernels) == 5 * sizeof(void*));

using RefineKernelsTest = sty::check::KernelTest<RefineKernels, sty::refine::init_refine_kernels>;

constexpr uint32_t kRegions = 9;

// Three rows of labels in runs of 1 ... 6 drawn from kinds labels: regions 1 ... kRegions, and
// with kinds > 3 also labels without a region (0, kRegions + 1, -1). Two kinds make boundaries
// between two regions, more make pixels that see three or more.
std::array<std::vector<int32_t>, 3> label_rows(int32_t w, int kinds, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> alphabet;
  for (int k = 0; k < kinds; ++k) alphabet.push_back(static_cast<int32_t>(rng() % kRegions) + 1);
  if (kinds > 3) alphabet.insert(alphabet.end(), {0, static_cast<int32_t>(kRegions) + 1, -1});
  std::array<std::vector<int32_t>, 3> rows;
  for (auto& row : rows) {
    while (row.size() < static_cast<size_t>(w)) {
      const int32_t label = alphabet[rng() % alphabet.size()];
      row.insert(row.end(), rng() % 6 + 1, label);
    }
    row.resize(static_cast<size_t>(w));
  }
  return rows;
}

// (Y, V, U, movable) for every region and the entry of the labels without one; most regions
// movable. A fill of zero or max puts the means as far from the colours as they go.
std::vector<uint8_t> means_of(Fill fill, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> means = sty::check::values<uint8_t>(4 * (kRegions + 1), fill, seed);
  for (uint32_t r = 0; r < kRegions; ++r) {
    means[4 * r + 3] = rng() % 5 ? sty::refine::kMovable : 0;
  }
  means[4 * kRegions + 3] = 0;
  return means;
}

TEST_P(RefineKernelsTest, RelaxRow) {
  STY_KERNEL_PAIR(k, &RefineKernels::relax_row);
  for (const int32_t w : sty::check::widths({176, 1283}, 3, 2 * 32 + 3)) {
    for (const int kinds : {2, 3, 5}) {
      for (const Fill fill : {Fill::kRandom, Fill::kZero, Fill::kMax}) {
        const auto seed = static_cast<uint32_t>(w * 13 + kinds * 3 + static_cast<int>(fill));
        const auto labels = label_rows(w, kinds, seed);
        const auto means = means_of(fill, seed + 1);
        // The colours opposite the means' extremes.
        const Fill opposite = fill == Fill::kZero  ? Fill::kMax
                              : fill == Fill::kMax ? Fill::kZero
                                                   : Fill::kRandom;
        const auto luma = sty::check::values<uint8_t>(static_cast<size_t>(w), opposite, seed + 2);
        const auto pairs = sty::check::values<uint8_t>(static_cast<size_t>(w), opposite, seed + 3);
        // The labels of the frame before: the pixel's own, one of its neighbours', or none.
        std::vector<int32_t> previous(static_cast<size_t>(w));
        std::mt19937 pick(seed + 9);
        for (int32_t x = 0; x < w; ++x) {
          const int32_t beside = std::min(x + 1, w - 1);
          const int32_t choice[4] = {labels[1][x], labels[0][x], labels[2][beside], 0};
          previous[x] = choice[pick() % 4];
        }
        std::array<std::vector<uint8_t>, 5> changes;
        for (size_t r = 0; r < changes.size(); ++r) {
          changes[r] = sty::check::values<uint8_t>(static_cast<size_t>(w), Fill::kSparse,
                                                   seed + 4 + static_cast<uint32_t>(r));
        }
        for (const bool second_sweep : {false, true}) {
          RelaxRow row{};
          for (int r = 0; r < 3; ++r) row.labels[r] = labels[r].data();
          row.luma = luma.data();
          row.previous = previous.data();
          row.pairs = pairs.data();
          row.means = means.data();
          row.count = kRegions;
          if (second_sweep) {
            row.diagonal_moved[0] = changes[0].data();
            row.diagonal_moved[1] = changes[1].data();
            for (int r = 0; r < 3; ++r) row.beside_moved[r] = changes[2 + r].data();
          }
          for (const int32_t begin : {1, 2, 3}) {
            for (const int32_t parity : {0, 1}) {
              Out<int32_t> out(static_cast<size_t>(w));
              Out<uint8_t> moved(static_cast<size_t>(w));
              k.call(row, begin, w - 1, parity, out, moved);
              const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                        std::to_string(w) + " kinds " + std::to_string(kinds) +
                                        " begin " + std::to_string(begin) + " parity " +
                                        std::to_string(parity) +
                                        (second_sweep ? " second sweep" : " first sweep");
              ASSERT_EQ(out.difference(), "") << "labels, " << where;
              ASSERT_EQ(moved.difference(), "") << "moved, " << where;
            }
          }
        }
      }
    }
  }
}

TEST_P(RefineKernelsTest, PaintCells) {
  STY_KERNEL_PAIR(k, &RefineKernels::paint_cells);
  // Rows of whole V/U pairs, on and off the vector grid.
  for (const int32_t w : sty::check::widths({176, 1282}, 2, 2 * 32 + 6, 2)) {
    const auto n = static_cast<size_t>(w);
    for (const int kinds : {2, 5}) {
      for (const Fill fill : {Fill::kRandom, Fill::kZero, Fill::kMax}) {
        const auto seed = static_cast<uint32_t>(w * 17 + kinds * 5 + static_cast<int>(fill));
        const auto labels = label_rows(w, kinds, seed);
        const auto means = means_of(fill, seed + 1);
        const auto colours =
            sty::check::values<uint32_t>(kRegions + 1, Fill::kRandom, seed + 2, 0xFFFFFF);
        std::array<std::vector<uint8_t>, 6> bytes;  // frame luma and pairs, input luma
        for (size_t r = 0; r < bytes.size(); ++r) {
          bytes[r] = sty::check::values<uint8_t>(r < 4 ? n : 2 * n, r < 4 ? Fill::kRandom : fill,
                                                 seed + 3 + static_cast<uint32_t>(r));
        }
        // The input chroma as two planes, then interleaved V/U pairs.
        const auto chroma = sty::check::values<uint8_t>(2 * n, Fill::kRandom, seed + 9);
        // The samples taken the frame before, a third of the cells' 0, about half of the others
        // chosen (kChose), and with the steady mode calm bytes, half of them 0.
        auto before = sty::check::values<uint8_t>(n, Fill::kRandom, seed + 10);
        for (size_t i = 0; i < n; ++i)
          before[i] = i % 3 ? before[i] & (15 | sty::refine::kChose) : 0;
        auto calm = sty::check::values<uint8_t>(2 * n, Fill::kRandom, seed + 11);
        for (uint8_t& c : calm) c &= 0x80;
        for (const int memory : {0, 1, 2}) {  // held colours: none, held, held and calm
          const bool held = memory > 0;
          for (const int32_t stride : {1, 2}) {
            PaintRow row{};
            row.w = w;
            for (int r = 0; r < 2; ++r) {
              row.labels[r] = labels[r].data();
              row.frame_luma[r] = bytes[r].data();
              row.frame_pairs[r] = bytes[2 + r].data();
              row.luma[r] = bytes[4 + r].data();
            }
            row.colours = held ? nullptr : colours.data();
            row.means = means.data();
            row.count = kRegions;
            row.uv_pixel_stride = stride;
            row.v = chroma.data();
            row.u = stride == 1 ? chroma.data() + n : chroma.data() + 1;
            for (const int32_t begin : {0, 1}) {
              Out<uint8_t> top(2 * n), bottom(2 * n), pairs(2 * n), choices(before);
              PaintRow ref_row = row, opt_row = row;
              ref_row.choices = choices.ref();
              opt_row.choices = choices.opt();
              ref_row.calm = opt_row.calm = memory == 2 ? calm.data() : nullptr;
              const int32_t first = std::min(begin, w);
              k.ref(ref_row, first, w, top.ref(), bottom.ref(), pairs.ref());
              k.opt(opt_row, first, w, top.opt(), bottom.opt(), pairs.opt());
              const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                        std::to_string(w) + " kinds " + std::to_string(kinds) +
                                        (memory == 2 ? " held, calm"
                                         : held      ? " held"
                                                     : " regions") +
                                        " stride " + std::to_string(stride) + " begin " +
                                        std::to_string(begin);
              ASSERT_EQ(choices.difference(), "") << "choices, " << where;
              ASSERT_EQ(top.difference(), "") << "top, " << where;
              ASSERT_EQ(bottom.difference(), "") << "bottom, " << where;
              ASSERT_EQ(pairs.difference(), "") << "pairs, " << where;
            }
          }
        }
      }
    }
  }
}

TEST_P(RefineKernelsTest, TentRow) {
  STY_KERNEL_PAIR(k, &RefineKernels::tent_row);
  for (const int32_t w : sty::check::widths()) {
    const auto n = static_cast<size_t>(w);
    for (const Fill fill : sty::check::kFills) {
      const auto seed = static_cast<uint32_t>(w * 7 + static_cast<int>(fill));
      std::array<std::vector<uint8_t>, 3> rows;
      for (size_t r = 0; r < rows.size(); ++r) {
        rows[r] = sty::check::values<uint8_t>(n, fill, seed + static_cast<uint32_t>(r), 255, r);
      }
      // The whole row, and parts of it that start and end inside.
      for (const auto& [begin, end] :
           {std::pair{0, w}, std::pair{std::min(1, w), w}, std::pair{w / 3, w - w / 4}}) {
        Out<uint8_t> out(n);
        k.call(rows[0].data(), rows[1].data(), rows[2].data(), w, begin, end, out);
        ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " width " << w
                                        << " columns " << begin << " ... " << end;
      }
    }
  }
}

// Rows of whole V/U pairs; a row of 2 or 4 bytes has no pair inside its two pairs of margin. Near
// 0 and 255 the nudge saturates, and noise far from its blend shows the step bounded.
TEST_P(RefineKernelsTest, NudgePairsRow) {
  STY_KERNEL_PAIR(k, &RefineKernels::nudge_pairs_row);
  for (const int32_t w : sty::check::widths()) {
    const int32_t bytes = 2 * w;
    const auto n = static_cast<size_t>(bytes);
    for (const Fill fill : sty::check::kFills) {
      const auto seed = static_cast<uint32_t>(w * 5 + static_cast<int>(fill));
      std::array<std::vector<uint8_t>, 5> rows;
      const uint8_t* around[5];
      for (size_t r = 0; r < rows.size(); ++r) {
        rows[r] = sty::check::values<uint8_t>(n, fill, seed + static_cast<uint32_t>(r), 255, r);
        around[r] = rows[r].data();
      }
      for (const auto& [begin, end] : {std::pair{0, bytes}, std::pair{std::min(2, bytes), bytes},
                                       std::pair{bytes / 3 & ~1, bytes - (bytes / 4 & ~1)}}) {
        Out<uint8_t> out(n);
        k.call(around, bytes, begin, end, out);
        ASSERT_EQ(out.difference(), "") << sty::check::fill_name(fill) << " width " << w
                                        << " bytes " << begin << " ... " << end;
      }
    }
  }
}

// Every weakest strength, those the reference takes eight at a time (1 ... 128) and those it takes
// one at a time, on rows of every tail of a word.
TEST_P(RefineKernelsTest, OutlineBitsRow) {
  STY_KERNEL_PAIR(k, &RefineKernels::outline_bits_row);
  for (const int32_t w : sty::check::widths({176, 1283}, 1, 2 * 64 + 3)) {
    for (const Fill fill : sty::check::kFills) {
      const auto seed = static_cast<uint32_t>(w * 11 + static_cast<int>(fill));
      const auto strength = sty::check::values<uint8_t>(static_cast<size_t>(w), fill, seed);
      for (const int32_t weakest : {0, 1, 100, 128, 129, 200, 255}) {
        Out<uint64_t> bits(static_cast<size_t>(sty::refine::outline_words(w)));
        k.call(strength.data(), w, weakest, bits);
        ASSERT_EQ(bits.difference(), "")
            << sty::check::fill_name(fill) << " width " << w << " weakest " << weakest;
      }
    }
  }
}

// Each byte moves by at most one level, towards its blend, V with V and U with U: a lone V of 200
// among V of 100 is nudged down to 199, the Vs of the two pairs on either side up to 101, the Us
// (50) stay.
TEST(RefineNudge, MovesAByteOneLevelTowardsItsNeighbourhood) {
  constexpr int32_t kBytes = 16;
  std::array<uint8_t, kBytes> flat{};
  for (int32_t x = 0; x < kBytes; ++x) flat[x] = x & 1 ? 50 : 100;
  std::array<uint8_t, kBytes> centre = flat;
  centre[8] = 200;
  const uint8_t* rows[5] = {flat.data(), flat.data(), centre.data(), flat.data(), flat.data()};
  std::array<uint8_t, kBytes> out{};
  sty::refine::nudge_pairs_row_c(rows, kBytes, 0, kBytes, out.data());
  std::array<uint8_t, kBytes> expected = flat;
  expected[8] = 199;
  expected[4] = expected[6] = expected[10] = expected[12] = 101;
  EXPECT_EQ(out, expected);
}

// A pixel of region 2 on its boundary with region 1 (3 of its 8 neighbours), the means 100 and
// 120 apart in luma: it leaves its region for one of smooth luma 95, but not when it was in its
// own region the frame before; and with region 1 the frame before it goes back there even from
// 108, nearer its own mean.
TEST(RefineRelax, KeepsTheLabelOfTheFrameBeforeUnderNoise) {
  constexpr int32_t kWidth = 5;
  const std::array<int32_t, kWidth> labels = {1, 1, 2, 2, 2};
  const std::array<uint8_t, 12> means = {
      100, 128, 128, sty::refine::kMovable, 120, 128, 128, sty::refine::kMovable, 0, 0, 0, 0};
  const std::array<uint8_t, kWidth> pairs = {128, 128, 128, 128, 128};
  const struct {
    int32_t before;  // the pixel's label the frame before, 0 for none
    uint8_t luma;
    int32_t taken;
  } cases[] = {{0, 95, 1}, {2, 95, 2}, {1, 95, 1}, {0, 108, 2}, {1, 108, 1}, {2, 108, 2}};
  for (const auto& c : cases) {
    std::array<uint8_t, kWidth> luma{};
    luma[2] = c.luma;
    std::array<int32_t, kWidth> previous{};
    previous[2] = c.before;
    RelaxRow row{};
    for (const int32_t*& r : row.labels) r = labels.data();
    row.luma = luma.data();
    row.previous = previous.data();
    row.pairs = pairs.data();
    row.means = means.data();
    row.count = 2;
    std::array<int32_t, kWidth> out{};
    std::array<uint8_t, kWidth> moved{};
    sty::refine::relax_row_c(row, 1, kWidth - 1, 0, out.data(), moved.data());
    EXPECT_EQ(out[2], c.taken) << "before " << c.before << ", luma " << int{c.luma};
  }
}

// A cell across the boundary of regions 1 and 2 (mean luma 100 and 120, painted 50 and 200): its
// pixel right of the sample takes the nearer sample afresh, but keeps the one it took the frame
// before until the other lies nearer by more than the band (2 * 8 * 20 in squared luma).
TEST(RefinePaint, KeepsTheSampleOfTheFrameBeforeUnderNoise) {
  using sty::refine::kChose;
  const std::array<int32_t, 2> labels = {1, 2};
  const std::array<uint8_t, 12> means = {
      100, 128, 128, sty::refine::kMovable, 120, 128, 128, sty::refine::kMovable, 0, 0, 0, 0};
  const std::array<uint32_t, 3> colours = {50 | 128 << 8 | 128 << 16, 200 | 128 << 8 | 128 << 16,
                                           0};
  const std::array<uint8_t, 2> frame = {0, 0};
  const std::array<uint8_t, 2> grey = {128, 128};
  const struct {
    uint8_t before;  // the cell's choices the frame before
    uint8_t luma;    // of the pixel right of the sample
    uint8_t painted;
  } cases[] = {{0, 112, 200},          {kChose, 112, 50},    {kChose, 125, 200},
               {kChose | 1, 108, 200}, {kChose | 1, 95, 50}, {0, 108, 50}};
  for (const auto& c : cases) {
    const std::array<uint8_t, 4> upper = {100, c.luma, 100, 100};
    const std::array<uint8_t, 4> lower = {100, 100, 100, 100};
    std::array<uint8_t, 2> choices = {c.before, 0};
    PaintRow row{};
    row.w = 2;
    for (int r = 0; r < 2; ++r) {
      row.labels[r] = labels.data();
      row.frame_luma[r] = frame.data();
      row.frame_pairs[r] = frame.data();
    }
    row.luma[0] = upper.data();
    row.luma[1] = lower.data();
    row.colours = colours.data();
    row.means = means.data();
    row.count = 2;
    row.v = row.u = grey.data();
    row.uv_pixel_stride = 1;
    row.choices = choices.data();
    std::array<uint8_t, 4> top{}, bottom{}, pairs{};
    sty::refine::paint_cells_c(row, 0, 2, top.data(), bottom.data(), pairs.data());
    const std::string where =
        "before " + std::to_string(c.before) + ", luma " + std::to_string(c.luma);
    EXPECT_EQ(top[1], c.painted) << where;
    EXPECT_EQ(choices[0], (c.painted == 200 ? 1 : 0) | kChose) << where;
  }
}

STY_INSTANTIATE_KERNEL_TESTS(RefineKernelsTest);

}  // namespace
