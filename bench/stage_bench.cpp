// Every stage of the frame API on its own, on the state a real frame of the clip leaves before it.
#include <benchmark/benchmark.h>

#include <string>

#include "clip.h"
#include "counters.h"
#include "stage_state.h"

namespace sty::bench {
namespace {

struct StageCase {
  Step step;
  const char* name;
};

// In the order of the frame API; the segmentation as a whole first, then its passes one by one.
constexpr StageCase kStages[] = {
    {Step::kReduce, "CS_LoadStylizationModeldata"},
    {Step::kLoad, "CS_LoadOneFrame"},
    {Step::kPropagate, "CS_PropagationLabel"},
    {Step::kSegment, "CS_TrappedBallSegment"},
    {Step::kGrow, "CS_GrowByColor"},
    {Step::kFill4, "CS_SegmentFillball_r4"},
    {Step::kFill1, "CS_SegmentFillball_r1"},
    {Step::kGrowFinal, "CS_GrowByColorFinal"},
    {Step::kReindex, "CS_SegmentReIndex"},
    {Step::kAverage, "CS_ComputeAveColor"},
    {Step::kTransfer, "CS_TransferColor"},
    {Step::kPaint, "CS_LoadMeanColorData"},
    {Step::kEnlarge, "CS_MagnifyData"},
    {Step::kEdge, "CS_AdapativeEdge"},
    {Step::kRemember, "CS_DataPrepare"},
};

// One iteration restores what the stage consumes of its own inputs and runs it; the copy is timed
// too, and Restore/<stage> times it alone so that the report can subtract it.
// The replayed state of a frame size, rewound to just before step; null (benchmark skipped) when
// the replay could not be set up.
StageState* rewound(benchmark::State& state, FrameSize size, Step step) {
  StageState& frame = StageState::at(size);
  if (!frame.error().empty()) {
    state.SkipWithError(frame.error().c_str());
    return nullptr;
  }
  frame.rewind_to(step);
  return &frame;
}

void stage(benchmark::State& state, FrameSize size, Step step) {
  StageState* frame = rewound(state, size, step);
  if (!frame) return;
  for (auto _ : state) {
    frame->restore_inputs(step);
    frame->run(step);
    benchmark::ClobberMemory();
  }
  if (!frame->outputs_match_replay(step)) {
    state.SkipWithError("a repeated run did not reproduce the stage's result");
    return;
  }
  set_frame_counters(state, size);
}

void restore_only(benchmark::State& state, FrameSize size, Step step) {
  StageState* frame = rewound(state, size, step);
  if (!frame) return;
  for (auto _ : state) {
    frame->restore_inputs(step);
    benchmark::ClobberMemory();
  }
  set_frame_counters(state, size);
  state.counters["restored_bytes"] = static_cast<double>(frame->restored_bytes(step));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const FrameSize size : kFrameSizes) {
    for (const StageCase& c : kStages) {
      const std::string suffix = std::string(c.name) + "/" + size.name();
      benchmark::RegisterBenchmark(("Stage/" + suffix).c_str(), stage, size, c.step)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      if (StageState::restores_anything(c.step)) {
        benchmark::RegisterBenchmark(("Restore/" + suffix).c_str(), restore_only, size, c.step)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace sty::bench
