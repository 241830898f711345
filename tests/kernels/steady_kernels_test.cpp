// The steady mode's row kernels against their references.
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "kernels/kernel_test.h"
#include "steady/hold.h"

namespace {

using sty::check::Fill;
using sty::check::kFills;
using sty::check::Out;
using sty::steady::BlockRow;
using sty::steady::HoldLimits;
using sty::steady::SteadyKernels;

// A new kernel in the table needs its test here.
static_assert(sizeof(SteadyKernels) == 3 * sizeof(void*));

using SteadyKernelsTest = sty::check::KernelTest<SteadyKernels, sty::steady::init_steady_kernels>;

// Rows whose bytes lie within spread of the base rows (clamped), so that the decisions fall on
// both sides of every limit; a spread of 255 makes them unrelated.
std::vector<uint8_t> near(const std::vector<uint8_t>& base, int spread, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    const int moved = base[i] + static_cast<int>(rng() % (2 * spread + 1)) - spread;
    out[i] = static_cast<uint8_t>(std::clamp(moved, 0, 255));
  }
  return out;
}

// The shipped limits, none, all, and odd ones that separate the six bounds.
constexpr HoldLimits kLimitSets[] = {{24, 6, 36, 24, 24, 64},
                                     {0, 0, 0, 0, 0, 0},
                                     {510, 510, 510, 510, 510, 510},
                                     {7, 3, 19, 11, 5, 101},
                                     {60, 9, 2, 40, 13, 17}};
constexpr int kSpreads[] = {2, 9, 40, 255};

// Widths of whole blocks, on and off the vector grid.
std::vector<int32_t> block_widths() { return sty::check::widths({176, 1282}, 2, 2 * 32 + 6, 2); }

TEST_P(SteadyKernelsTest, MovedInRow) {
  STY_KERNEL_PAIR(k, &SteadyKernels::moved_in_row);
  for (const int32_t w : sty::check::widths()) {
    for (const int spread : kSpreads) {
      const auto seed = static_cast<uint32_t>(w * 7 + spread);
      const auto in = sty::check::values<uint8_t>(static_cast<size_t>(w), Fill::kRandom, seed);
      const auto anchor = near(in, spread, seed + 1);
      for (const int32_t limit : {0, 1, 8, 30, 254, 255}) {
        const auto [expected, actual] = k.call(in.data(), anchor.data(), w, limit);
        ASSERT_EQ(actual, expected) << "width " << w << " spread " << spread << " limit " << limit;
      }
    }
  }
}

// Three rows of one block row for the reference and for the variant, with guards.
struct Rows {
  std::array<Out<uint8_t>, 3> rows;
  explicit Rows(const std::array<std::vector<uint8_t>, 3>& start)
      : rows{Out<uint8_t>(start[0]), Out<uint8_t>(start[1]), Out<uint8_t>(start[2])} {}
  BlockRow ref() { return {{rows[0].ref(), rows[1].ref(), rows[2].ref()}}; }
  BlockRow opt() { return {{rows[0].opt(), rows[1].opt(), rows[2].opt()}}; }
  std::string difference() const {
    for (int r = 0; r < 3; ++r) {
      const std::string d = rows[r].difference();
      if (!d.empty()) return "row " + std::to_string(r) + ": " + d;
    }
    return {};
  }
};

TEST_P(SteadyKernelsTest, HoldBlockRow) {
  STY_KERNEL_PAIR(k, &SteadyKernels::hold_block_row);
  for (const int32_t w : block_widths()) {
    for (const int spread : kSpreads) {
      for (const Fill fill : kFills) {
        const auto seed = static_cast<uint32_t>(w * 31 + spread * 5 + static_cast<int>(fill));
        std::array<std::vector<uint8_t>, 3> in, anchor, painted, shown;
        for (int r = 0; r < 3; ++r) {
          in[r] = sty::check::values<uint8_t>(static_cast<size_t>(w), fill, seed + r, 255, r);
          anchor[r] = near(in[r], spread, seed + 10 + r);
          painted[r] =
              sty::check::values<uint8_t>(static_cast<size_t>(w), Fill::kRandom, seed + 20 + r);
          shown[r] = near(painted[r], spread, seed + 30 + r);
        }
        for (const HoldLimits& limits : kLimitSets) {
          Rows in_rows(in), anchor_rows(anchor), painted_rows(painted), shown_rows(shown);
          Out<uint8_t> calm(2 * static_cast<size_t>(w));
          k.ref(in_rows.ref(), anchor_rows.ref(), painted_rows.ref(), shown_rows.ref(), calm.ref(),
                w, limits);
          k.opt(in_rows.opt(), anchor_rows.opt(), painted_rows.opt(), shown_rows.opt(), calm.opt(),
                w, limits);
          const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                    std::to_string(w) + " spread " + std::to_string(spread) +
                                    " still luma " + std::to_string(limits.still_luma);
          ASSERT_EQ(in_rows.difference(), "") << "input written, " << where;
          ASSERT_EQ(anchor_rows.difference(), "") << "anchor, " << where;
          ASSERT_EQ(painted_rows.difference(), "") << "painted, " << where;
          ASSERT_EQ(shown_rows.difference(), "") << "shown, " << where;
          ASSERT_EQ(calm.difference(), "") << "calm, " << where;
        }
      }
    }
  }
}

// Each limit decides alone, in every block of a vector: one block sits exactly on the limit or
// one past it, every other block far beyond all limits.
TEST_P(SteadyKernelsTest, HoldBlockRowLimitsInEveryLane) {
  constexpr int32_t kWidth = 64;
  const HoldLimits limits = {24, 6, 36, 24, 24, 64};
  // Which distance a case sets (luma moved split over the block's four samples, chroma moved,
  // colour luma, colour chroma), and whether the block keeps its luma and its V/U pair, and is
  // calm.
  struct Case {
    int luma_moved, chroma_moved, colour_luma, colour_chroma;
    bool keep_luma, keep_chroma, calm;
  };
  const Case cases[] = {
      {24, 6, 24, 24, true, true, true},  {25, 0, 0, 0, false, true, true},
      {0, 7, 0, 0, false, false, true},   {0, 0, 25, 0, false, true, true},
      {0, 0, 0, 25, false, false, true},  {36, 0, 0, 0, false, true, true},
      {37, 0, 0, 0, false, true, false},  {64, 0, 0, 0, false, true, false},
      {65, 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    for (int32_t block = 0; block < kWidth / 2; ++block) {
      std::array<std::vector<uint8_t>, 3> in, anchor, painted, shown;
      for (int r = 0; r < 3; ++r) {
        in[r].assign(kWidth, 100);
        anchor[r].assign(kWidth, 250);  // far: every other block moved
        painted[r].assign(kWidth, 10 + r);
        shown[r].assign(kWidth, 20 + r);
      }
      const int x = 2 * block;
      const int luma[4] = {c.luma_moved / 4 + c.luma_moved % 4, c.luma_moved / 4, c.luma_moved / 4,
                           c.luma_moved / 4};
      for (int i = 0; i < 2; ++i) {
        anchor[0][x + i] = static_cast<uint8_t>(100 + luma[i]);
        anchor[1][x + i] = static_cast<uint8_t>(100 - luma[2 + i]);
        anchor[2][x + i] = static_cast<uint8_t>(100 + (i ? c.chroma_moved : 0));
        shown[0][x + i] = static_cast<uint8_t>(10 + (i ? 0 : c.colour_luma));
        shown[1][x + i] = 11;
        shown[2][x + i] = static_cast<uint8_t>(12 + c.colour_chroma);
        painted[0][x + i] = 10;
        painted[1][x + i] = 11;
        painted[2][x + i] = 12;
      }
      BlockRow rows[4];
      std::array<std::vector<uint8_t>, 3>* sets[4] = {&in, &anchor, &painted, &shown};
      for (int s = 0; s < 4; ++s) {
        rows[s] = {{(*sets[s])[0].data(), (*sets[s])[1].data(), (*sets[s])[2].data()}};
      }
      const auto shown_before = shown;
      std::vector<uint8_t> calm(2 * kWidth, 0x3C);
      opt().hold_block_row(rows[0], rows[1], rows[2], rows[3], calm.data(), kWidth, limits);
      const std::string where = "luma " + std::to_string(c.luma_moved) + " chroma " +
                                std::to_string(c.chroma_moved) + " colour " +
                                std::to_string(c.colour_luma) + "/" +
                                std::to_string(c.colour_chroma) + " block " + std::to_string(block);
      for (int32_t b = 0; b < kWidth / 2; ++b) {
        const bool here = b == block;
        const bool keep[3] = {here && c.keep_luma, here && c.keep_luma, here && c.keep_chroma};
        for (int r = 0; r < 3; ++r) {
          for (int i = 2 * b; i < 2 * b + 2; ++i) {
            ASSERT_EQ(painted[r][i], keep[r] ? shown_before[r][i] : 10 + r)
                << where << " row " << r;
            ASSERT_EQ(shown[r][i], painted[r][i]) << where << " row " << r;
            if (!keep[r]) {
              ASSERT_EQ(anchor[r][i], 100) << where << " row " << r;
            }
          }
        }
        for (int i = 4 * b; i < 4 * b + 4; ++i) {
          ASSERT_EQ(calm[i], here && c.calm ? 0xFF : 0) << where;
        }
      }
    }
  }
}

TEST_P(SteadyKernelsTest, HoldStrengths) {
  STY_KERNEL_PAIR(k, &SteadyKernels::hold_strengths);
  for (const int32_t w : sty::check::widths()) {
    for (const int spread : kSpreads) {
      for (const Fill fill : kFills) {
        const auto seed = static_cast<uint32_t>(w * 3 + spread * 11 + static_cast<int>(fill));
        const auto strength =
            sty::check::values<uint8_t>(static_cast<size_t>(w), Fill::kRandom, seed);
        // Calm bytes as the block rows give them (0 or 0xFF), and arbitrary ones (bitwise).
        const auto calm = sty::check::values<uint8_t>(static_cast<size_t>(w), fill, seed + 1);
        for (const int32_t noise : {0, 2, 5, 255}) {
          for (const bool trail : {false, true}) {
            Out<uint8_t> shown(near(strength, spread, seed + 2));
            const auto [expected, actual] =
                k.call(strength.data(), shown, calm.data(), w, noise, trail);
            const std::string where = std::string(sty::check::fill_name(fill)) + " width " +
                                      std::to_string(w) + " spread " + std::to_string(spread) +
                                      " noise " + std::to_string(noise) +
                                      (trail ? " trailing" : "");
            ASSERT_EQ(actual, expected) << where;
            ASSERT_EQ(shown.difference(), "") << where;
          }
        }
      }
    }
  }
}

// What a calm pixel shows, held or trailing, on both sides of the noise band and at the ends of
// the range, in every lane of a vector and in the row's tail; a pixel that is not calm shows the
// new strength.
TEST_P(SteadyKernelsTest, HoldStrengthsJumpOrTrail) {
  constexpr int32_t kWidth = 64 + 3;
  const struct {
    uint8_t before, now;
    int32_t noise;
    uint8_t jumped, trailed;
  } cases[] = {
      {10, 12, 4, 10, 10}, {10, 14, 4, 10, 10},   {10, 15, 4, 15, 11},   {10, 20, 4, 20, 16},
      {20, 10, 4, 10, 14}, {250, 2, 4, 2, 6},     {0, 255, 4, 255, 251}, {3, 1, 0, 1, 1},
      {0, 255, 255, 0, 0}, {255, 0, 254, 0, 254},
  };
  for (const auto& c : cases) {
    for (const bool trail : {false, true}) {
      for (const uint8_t calm_byte : {uint8_t{0xFF}, uint8_t{0}}) {
        const std::vector<uint8_t> strength(kWidth, c.now);
        const std::vector<uint8_t> calm(kWidth, calm_byte);
        std::vector<uint8_t> shown(kWidth, c.before);
        const uint8_t largest = opt().hold_strengths(strength.data(), shown.data(), calm.data(),
                                                     kWidth, c.noise, trail);
        const uint8_t expected = !calm_byte ? c.now : trail ? c.trailed : c.jumped;
        const std::string where = "before " + std::to_string(c.before) + " now " +
                                  std::to_string(c.now) + " noise " + std::to_string(c.noise) +
                                  (trail ? " trailing" : "") + (calm_byte ? "" : " not calm");
        EXPECT_EQ(shown, std::vector<uint8_t>(kWidth, expected)) << where;
        EXPECT_EQ(largest, expected) << where;
      }
    }
  }
}

STY_INSTANTIATE_KERNEL_TESTS(SteadyKernelsTest);

}  // namespace
