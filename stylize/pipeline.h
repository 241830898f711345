// One frame's road through every stage, shared by the frame API and the contexts.
#ifndef STY_STYLIZE_PIPELINE_H_
#define STY_STYLIZE_PIPELINE_H_

#include <cstdint>

#include "base/planes.h"
#include "base/workers.h"
#include "stylize/context_state.h"

namespace sty::pipeline {

// Threshold of the edge weight curve, built on a context's first frame.
constexpr int32_t kEdgeCurveThreshold = 20;

// Stylizes in into out, both of the context's size; out may be in itself, or planes that overlap
// none of in's. False when a queue could not grow: out is untouched and the context is reset, so
// that the next frame starts afresh.
bool run_frame(StyContext* context, const YuvPlanes& in, const YuvPlanes& out, int32_t style);

// Forgets what the context carries from frame to frame; its buffers stay.
void reset(StyContext* context);

}  // namespace sty::pipeline

#endif  // STY_STYLIZE_PIPELINE_H_
