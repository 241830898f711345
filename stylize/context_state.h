// What a context holds: one stream's working records, its output frame and what it carries
// between frames. The stages of a frame read it; the context API creates and releases it.
#ifndef STY_STYLIZE_CONTEXT_STATE_H_
#define STY_STYLIZE_CONTEXT_STATE_H_

#include <cstddef>
#include <cstdint>

#include "base/planes.h"
#include "base/workers.h"
#include "refine/refine.h"
#include "segment/label_capacity.h"
#include "segment/segmenter.h"
#include "steady/hold.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/types.h"

struct StyContext {
  int32_t width;  // the pictures' size; the models' W x H is it rounded up to multiples of 8 x 4
  int32_t height;
  StylizationModel style;
  SegmentationModel seg;
  uint8_t* result;    // the frame being finished as packed NV21, W * H * 3 / 2 bytes, where the
                      // frame API shows it or the refined look paints it; else the caller's
                      // chroma rows on their way out
  bool result_shown;  // the frame API's outImg: result holds every frame's whole output
  uint8_t* staged;    // a picture brought to W x H, packed I420, then staged_alpha
  sty::segment::ClearFrom clear;   // what the last segmentation left clear
  sty::segment::OfferHeap offers;  // the region growing's offers; the store stays between frames
  StyOptions options;
  sty::steady::SteadyState steady;  // held only with options.steady
  sty::refine::RefineState refine;  // held only with options.refine
  sty::LabelRoom label_room;        // reach of seg's label-indexed arrays
  sty::Workers workers;  // options.threads - 1 threads, which share each frame with the caller
};

namespace sty {

// The planes of context's staging frame.
inline YuvPlanes staged_planes(const StyContext& context) {
  const int32_t w = context.style.width;
  const ptrdiff_t n = static_cast<ptrdiff_t>(w) * context.style.height;
  return {context.staged, context.staged + n, context.staged + n + n / 4, w, w / 2, 1};
}

// After the staging frame's W * H * 3 / 2 bytes, W * H bytes for the alpha of an RGB picture
// between its conversions, in rows of the picture's width.
inline uint8_t* staged_alpha(const StyContext& context) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(context.style.width) * context.style.height;
  return context.staged + n * 3 / 2;
}

}  // namespace sty

#endif  // STY_STYLIZE_CONTEXT_STATE_H_
