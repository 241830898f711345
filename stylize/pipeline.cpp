#include "stylize/pipeline.h"

#include "edges/darken.h"
#include "regions/label_memory.h"
#include "resample/chroma_layout.h"
#include "resample/reduce.h"
#include "segment/frame_load.h"
#include "stylize/steady.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"

namespace sty::pipeline {

bool run_frame(StyContext* context, const YuvPlanes& in, const YuvPlanes& out, int32_t style) {
  StylizationModel* s = &context->style;
  SegmentationModel* g = &context->seg;
  if (s->frameCount == 0) CS_ComputeEdgeMapArray(s, kEdgeCurveThreshold);

  const bool qcif = s->width == 176 && s->height == 144;
  resample::reduce_frame(s, in);
  // CS_LoadOneFrame(_Qcif) then CS_PropagationLabel, with the clear of the labels folded into the
  // carry-over, which decides every label anyway.
  segment::load_frame_keeping_labels(g, s->smallFrame);
  regions::clear_and_propagate_labels(s, g);
  if (!segment::trapped_ball_segment(g, &context->offers, &context->clear)) {
    reset(context);
    return false;
  }
  CS_ComputeAveColor(g);
  CS_TransferColor(g, style);
  CS_LoadMeanColorData(s, g);
  const bool steady = context->options.steady != 0;
  const bool afresh = steady && steady::hold_colours(&context->steady, s, style);
  if (qcif) {
    CS_MagnifyData_Qcif(s, context->result);
  } else {
    CS_MagnifyData(s, context->result);
  }
  // Remembering this frame's labels needs only the segmentation, so it may come before the input's
  // edges are read; in place, the input is still whole until the darkened rows are written.
  CS_DataPrepare(s, g);
  if (steady) {
    steady::darken_luma(&context->steady, s, in.y, in.y_stride, context->result, out.y,
                        out.y_stride, afresh);
  } else {
    edges::darken_luma(s, in.y, in.y_stride, context->result, out.y, out.y_stride);
  }
  const int32_t n = s->width * s->height;
  resample::store_chroma(context->result + n, s->width, s->height, out);
  return true;
}

void reset(StyContext* context) {
  context->style.frameCount = 0;
  context->style.prevRegionCount = 0;
  context->seg.regionCount = 0;
  context->clear = segment::kNothingClear;
  steady::reset(&context->steady);
}

}  // namespace sty::pipeline
