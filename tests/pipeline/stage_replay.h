// One frame through the exported stage functions, one call at a time in the frame API's order: an
// account of the pipeline apart from its banded, threaded form, shared by the pipeline tests (which
// compare it with the frame API) and the stage benchmark (which times each step of it).
#ifndef STY_TESTS_PIPELINE_STAGE_REPLAY_H_
#define STY_TESTS_PIPELINE_STAGE_REPLAY_H_

#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::test {

// The steps of one frame in the frame API's order, the segmentation driver split into its passes:
// kRebuildLabSums is the driver's unexported first step. kSegment, last, is the whole driver in one
// call, run in place of the passes kRebuildLabSums ... kReindex.
enum class Step {
  kReduce,
  kLoad,
  kPropagate,
  kRebuildLabSums,
  kGrow,
  kFill4,
  kFill1,
  kGrowFinal,
  kReindex,
  kAverage,
  kTransfer,
  kPaint,
  kEnlarge,
  kEdge,
  kRemember,
  kSegment,
};
inline constexpr int kStepCount = static_cast<int>(Step::kSegment) + 1;

// The models and frames a replay works on.
struct ReplayFrame {
  StylizationModel* style;
  SegmentationModel* seg;
  const uint8_t* in;  // the NV21 input frame
  uint8_t* out;       // the output frame
  int32_t style_index;
  bool qcif_entries;  // the _Qcif entry points, where a stage has one, instead of the general ones
};

void run_step(Step step, const ReplayFrame& frame);

// Every step of a frame in order, the driver whole or as its passes; the edge curve first on the
// models' first frame.
void replay_frame(const ReplayFrame& frame, bool driver_as_passes);

}  // namespace sty::test

#endif  // STY_TESTS_PIPELINE_STAGE_REPLAY_H_
