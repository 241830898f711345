// A context: one stream's working records, its output frame and what it carries between frames.
#ifndef STY_STYLIZE_CONTEXT_H_
#define STY_STYLIZE_CONTEXT_H_

#include <cstdint>

#include "base/workers.h"
#include "segment/label_capacity.h"
#include "segment/segmenter.h"
#include "steady/hold.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/types.h"

struct StyContext {
  StylizationModel style;
  SegmentationModel seg;
  uint8_t* result;                // the frame being finished as packed NV21, W * H * 3 / 2 bytes
  sty::segment::ClearFrom clear;  // what the last segmentation left clear
  sty::segment::OfferHeap offers; // the region growing's offers; the store stays between frames
  StyOptions options;
  sty::steady::SteadyState steady;  // held only with options.steady
  sty::LabelRoom label_room;  // reach of seg's label-indexed arrays
  sty::Workers workers;  // options.threads - 1 threads, which share each frame with the caller
};

namespace sty {

// True for the sizes every entry point accepts.
bool supported_frame_size(int32_t width, int32_t height);

// sty_create, with seg's label-indexed arrays sized for every label a frame can hold
// (full_label_room, as the frame API's models are, for hosts that call the stages on them), or
// sized by what frames use and grown when a frame needs more.
StyContext* create_context(int32_t width, int32_t height, const StyOptions* options, int* status,
                           bool full_label_room);

}  // namespace sty

#endif  // STY_STYLIZE_CONTEXT_H_
