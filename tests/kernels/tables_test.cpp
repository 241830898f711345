// The kernel tables the library reads: what cpu_flags() selects, refilled under the test mask, and
// switched off by the environment.
#include <cstdlib>
#include <cstring>

#include "base/kernel_table.h"
#include "color/rgb_i420.h"
#include "color/yuv_lab.h"
#include "edges/darken.h"
#include "kernels/kernel_test.h"
#include "refine/refine.h"
#include "regions/label_memory.h"
#include "resample/chroma_layout.h"
#include "resample/enlarge.h"
#include "resample/reduce.h"
#include "segment/ball_fill.h"
#include "segment/frame_load.h"
#include "segment/label_runs.h"
#include "steady/hold.h"

namespace {

// The library's table of one unit beside what its init gives for flags.
template <typename Table>
bool table_is(const Table& library, void (*init)(Table*, uint32_t), uint32_t flags) {
  const Table expected = sty::check::table_for(init, flags);
  return std::memcmp(&library, &expected, sizeof(Table)) == 0;
}

// Every unit's library table against its init for flags.
void expect_every_table_is(uint32_t flags) {
  EXPECT_TRUE(table_is(sty::color::yuv_lab_kernels(), sty::color::init_yuv_lab_kernels, flags));
  EXPECT_TRUE(table_is(sty::color::rgb_i420_kernels(), sty::color::init_rgb_i420_kernels, flags));
  EXPECT_TRUE(table_is(sty::edges::edge_kernels(), sty::edges::init_edge_kernels, flags));
  EXPECT_TRUE(table_is(sty::regions::label_memory_kernels(),
                       sty::regions::init_label_memory_kernels, flags));
  EXPECT_TRUE(table_is(sty::resample::reduce_kernels(), sty::resample::init_reduce_kernels, flags));
  EXPECT_TRUE(
      table_is(sty::resample::enlarge_kernels(), sty::resample::init_enlarge_kernels, flags));
  EXPECT_TRUE(table_is(sty::resample::chroma_layout_kernels(),
                       sty::resample::init_chroma_layout_kernels, flags));
  EXPECT_TRUE(
      table_is(sty::segment::frame_load_kernels(), sty::segment::init_frame_load_kernels, flags));
  EXPECT_TRUE(
      table_is(sty::segment::ball_fill_kernels(), sty::segment::init_ball_fill_kernels, flags));
  EXPECT_TRUE(
      table_is(sty::segment::label_run_kernels(), sty::segment::init_label_run_kernels, flags));
  EXPECT_TRUE(table_is(sty::steady::steady_kernels(), sty::steady::init_steady_kernels, flags));
  EXPECT_TRUE(table_is(sty::refine::refine_kernels(), sty::refine::init_refine_kernels, flags));
}

TEST(KernelTables, HoldWhatTheCpuFlagsSelect) { expect_every_table_is(sty::cpu_flags()); }

TEST(KernelTables, FlagsNeverNameASetThatWasNotBuilt) {
  EXPECT_EQ(sty::cpu_flags() & ~sty::kCpuBuilt, 0u);
}

// Tables filled before the mask are refilled by it, and the full set comes back after it.
TEST(KernelTables, TestMaskRefillsEveryTable) {
  const uint32_t all = sty::cpu_flags();
  expect_every_table_is(all);
  sty::set_cpu_mask_for_testing(0);
  EXPECT_EQ(sty::cpu_flags(), 0u);
  expect_every_table_is(0);
  for (const sty::check::Isa& isa : sty::check::built_isas()) {
    if (!sty::check::cpu_has(isa)) continue;
    sty::set_cpu_mask_for_testing(isa.flag);
    EXPECT_EQ(sty::cpu_flags(), isa.flag) << isa.name;
    expect_every_table_is(isa.flag);
  }
  sty::set_cpu_mask_for_testing(~0u);
  EXPECT_EQ(sty::cpu_flags(), all);
  expect_every_table_is(all);
}

// ctest runs these once more with the variable set (kernel_tables_simd_off, _sse2_only).
TEST(KernelTables, DisableSimdSwitchesEveryVariantOff) {
  const char* disable = std::getenv("STY_DISABLE_SIMD");
  if (!disable || std::strcmp(disable, "1") != 0) GTEST_SKIP() << "needs STY_DISABLE_SIMD=1";
  EXPECT_EQ(sty::cpu_flags(), 0u);
  expect_every_table_is(0);
}

TEST(KernelTables, CpuMaskKeepsOnlyItsSets) {
  const char* mask = std::getenv("STY_CPU_MASK");
  if (!mask || std::strcmp(mask, "1") != 0) GTEST_SKIP() << "needs STY_CPU_MASK=1";
  EXPECT_EQ(sty::cpu_flags(), sty::kCpuBuilt & sty::kCpuSse2);  // every x86-64 CPU has SSE2
  expect_every_table_is(sty::kCpuBuilt & sty::kCpuSse2);
}

}  // namespace
