// Counters every benchmark of one frame reports, so that the table can put them side by side.
#ifndef STY_BENCH_COUNTERS_H_
#define STY_BENCH_COUNTERS_H_

#include <benchmark/benchmark.h>

#include "clip.h"

namespace sty::bench {

// One iteration is one frame of `size`; megapixels count the full frame even for the stages that
// run on the half-size one, so that every line of a size shares one scale. Both counters use wall
// time.
inline void set_frame_counters(benchmark::State& state, FrameSize size) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = benchmark::Counter(
      frames / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MPix_per_s"] = benchmark::Counter(
      frames * static_cast<double>(size.pixels()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace sty::bench

#endif  // STY_BENCH_COUNTERS_H_
