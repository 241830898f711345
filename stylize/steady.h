// Steady video: what a context remembers of the frames it has shown, so that areas whose input
// stays still keep their painted colours and outlines while sensor noise and the segmentation's
// small changes come and go. Moving content, a change of style and a scene cut are followed at
// once, and the first frame after creation or a reset is exactly the default output.
#ifndef STY_STYLIZE_STEADY_H_
#define STY_STYLIZE_STEADY_H_

#include <cstddef>
#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::steady {

struct SteadyState {
  bool primed;            // a frame has been shown since creation or the last reset
  int32_t style;          // style of that frame
  uint8_t strongest;      // strongest edge whose scale the outlines use
  uint8_t largest_shown;  // largest edge strength shown
  uint8_t* painted;       // reduced NV21 frame of the painted colours shown
  uint8_t* anchor;        // reduced NV21 input each shown 2 x 2 block was painted from
  uint8_t* strength;      // full-size edge strengths shown
  uint8_t* calm;          // per 2 x 2 block of the half-size frame, 0xFF over its 4 full-size
                          // columns if calm: one row of full width per block row
};

// Allocates the buffers for frames of width x height (the StylizationModel's sizes, reduced by
// half); false, with nothing held, when memory could not be had.
bool create(SteadyState* state, int32_t width, int32_t height);

// Releases the buffers; a state never created, or already released, is fine.
void release(SteadyState* state);

// The next frame starts afresh, as the first one does.
inline void reset(SteadyState* state) { state->primed = false; }

// After painting: gives every 2 x 2 block of style->paintedFrame whose input has stayed still, and
// whose new colour is close to the one shown, the colour shown; its V/U pair alone also where
// only its luma moved, by a little. Returns true when the frame starts
// afresh instead (the first frame, a new style, or a scene cut): paintedFrame is then untouched.
bool hold_colours(SteadyState* state, StylizationModel* style, int32_t style_index);

// The edge darkening of sty::edges::darken_luma with the outline scale held while the strongest
// edge wanders a little, and edge strengths held where the input is calm and they move by sensor
// noise only. afresh (as
// hold_colours returned) takes this frame's scale and strengths exactly.
void darken_luma(SteadyState* state, const StylizationModel* style, const uint8_t* luma,
                 ptrdiff_t luma_stride, uint8_t* out, uint8_t* copy, ptrdiff_t copy_stride,
                 bool afresh);

}  // namespace sty::steady

#endif  // STY_STYLIZE_STEADY_H_
