// Edge strength of the smoothed luma, shared by the darkening and the threshold estimate.
#ifndef STY_EDGES_DARKEN_H_
#define STY_EDGES_DARKEN_H_

#include <cstdint>

namespace sty::edges {

// For every pixel at least two pixels inside the frame: the largest drop of smooth to a darker
// 4-neighbour, written to strength (other bytes untouched). Returns the largest strength, 0 if
// none.
uint8_t measure_edge_strength(const uint8_t* smooth, uint8_t* strength, int32_t width,
                              int32_t height);

}  // namespace sty::edges

#endif  // STY_EDGES_DARKEN_H_
