// Creating a context, for the context API and the frame API.
#ifndef STY_STYLIZE_CONTEXT_H_
#define STY_STYLIZE_CONTEXT_H_

#include <cstdint>

#include "stylize/context_state.h"
#include "stylizeTamro/context.h"

namespace sty {

// True for the sizes the frame API accepts: multiples of 8 x 4 within STY_MAX_PIXELS.
bool supported_frame_size(int32_t width, int32_t height);

// sty_create, for pictures of any size whose padded size fits STY_MAX_PIXELS, with seg's
// label-indexed arrays sized for every label a frame can hold (full_label_room, as the frame API's
// models are, for hosts that call the stages on them), or sized by what frames use and grown when a
// frame needs more.
StyContext* create_context(int32_t width, int32_t height, const StyOptions* options, int* status,
                           bool full_label_room);

}  // namespace sty

#endif  // STY_STYLIZE_CONTEXT_H_
