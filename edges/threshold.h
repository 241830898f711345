// Rescaling of edge strengths to the 0 ... 255 scale of the threshold estimate.
#ifndef STY_EDGES_THRESHOLD_H_
#define STY_EDGES_THRESHOLD_H_

#include <cstdint>

namespace sty::edges {

// Multiplies count strengths in place by 255 / strongest, rounded to single precision, truncating;
// the strongest may land on 254. With strongest 0 nothing changes.
void rescale_strengths(uint8_t* strength, int32_t count, uint8_t strongest);

}  // namespace sty::edges

#endif  // STY_EDGES_THRESHOLD_H_
