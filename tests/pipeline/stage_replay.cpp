#include "pipeline/stage_replay.h"

#include <algorithm>

#include "segment/segmenter.h"
#include "stylize/pipeline.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"

namespace sty::test {
namespace {

// The driver's first step: fresh Lab sums for the carried-over labels. Records 0 ... P - 1 are
// cleared, and beyond them every record up to regionCount.
void rebuild_lab_sums(SegmentationModel& seg) {
  const int64_t pixels = static_cast<int64_t>(seg.width) * seg.height;
  if (seg.regionCount == 0 || pixels == 0) return;
  const int64_t records =
      std::max<int64_t>(pixels, std::min<int64_t>(seg.regionCount, 2 * pixels) + 1);
  for (int64_t r = 0; r < records; ++r) CS_InitLabmodel(&seg.regions[r]);
  for (int64_t i = 0; i < pixels; ++i) {
    if (seg.labels[i] != 0) CS_AddLabColor(&seg.regions[seg.labels[i]], seg.lab + 3 * i);
  }
}

}  // namespace

void run_step(Step step, const ReplayFrame& f) {
  switch (step) {
    case Step::kReduce:
      if (f.qcif_entries) {
        CS_LoadStylizationModeldata_Qcif(f.style, f.in);
      } else {
        CS_LoadStylizationModeldata(f.style, f.in);
      }
      break;
    case Step::kLoad:
      if (f.qcif_entries) {
        CS_LoadOneFrame_Qcif(f.seg, f.style->smallFrame);
      } else {
        CS_LoadOneFrame(f.seg, f.style->smallFrame);
      }
      break;
    case Step::kPropagate:
      CS_PropagationLabel(f.style, f.seg);
      break;
    case Step::kRebuildLabSums:
      rebuild_lab_sums(*f.seg);
      break;
    case Step::kGrow:
      CS_GrowByColor(f.seg, segment::kGrowThreshold);
      break;
    case Step::kFill4:
      CS_SegmentFillball(f.seg, RadiusArray[0]);
      break;
    case Step::kFill1:
      CS_SegmentFillball(f.seg, RadiusArray[1]);
      break;
    case Step::kGrowFinal:
      CS_GrowByColorFinal(f.seg);
      break;
    case Step::kReindex:
      CS_SegmentReIndex(f.seg);
      break;
    case Step::kAverage:
      CS_ComputeAveColor(f.seg);
      break;
    case Step::kTransfer:
      CS_TransferColor(f.seg, f.style_index);
      break;
    case Step::kPaint:
      CS_LoadMeanColorData(f.style, f.seg);
      break;
    case Step::kEnlarge:
      if (f.qcif_entries) {
        CS_MagnifyData_Qcif(f.style, f.out);
      } else {
        CS_MagnifyData(f.style, f.out);
      }
      break;
    case Step::kEdge:
      CS_AdapativeEdge(f.style, f.in, f.out);
      break;
    case Step::kRemember:
      CS_DataPrepare(f.style, f.seg);
      break;
    case Step::kSegment:
      CS_TrappedBallSegment(f.seg);
      break;
  }
}

void replay_frame(const ReplayFrame& frame, bool driver_as_passes) {
  if (frame.style->frameCount == 0) {
    CS_ComputeEdgeMapArray(frame.style, pipeline::kEdgeCurveThreshold);
  }
  for (int i = 0; i < static_cast<int>(Step::kSegment); ++i) {
    const auto step = static_cast<Step>(i);
    const bool pass = step >= Step::kRebuildLabSums && step <= Step::kReindex;
    if (!pass || driver_as_passes) {
      run_step(step, frame);
    } else if (step == Step::kRebuildLabSums) {
      run_step(Step::kSegment, frame);
    }
  }
}

}  // namespace sty::test
