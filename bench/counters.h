// How every benchmark of one frame times its frames, and the counters it reports, so that the table
// can put them side by side.
#ifndef STY_BENCH_COUNTERS_H_
#define STY_BENCH_COUNTERS_H_

#include <benchmark/benchmark.h>

#include "clip.h"
#include "stylizeTamro/status.h"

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

// Times next() (which stylizes the stream's next frame and returns its status) once an iteration,
// after a few frames that fill the label memory and the caches as a running stream has them; the
// first failure ends the run as failed. output is the picture written, kept from the optimiser.
template <typename Next>
void time_frames(benchmark::State& state, Next&& next, const void* output, const char* what) {
  constexpr int kWarmupFrames = 4;
  for (int i = 0; i < kWarmupFrames; ++i) next();
  for (auto _ : state) {
    if (next() != STY_OK) {
      state.SkipWithError(what);
      break;
    }
    benchmark::DoNotOptimize(output);
    benchmark::ClobberMemory();
  }
}

}  // namespace sty::bench

#endif  // STY_BENCH_COUNTERS_H_
