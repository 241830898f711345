// Measures of how a stylized picture looks, on planes of one byte a pixel (w x h, rows packed):
//
// - input edge: a pixel of the input luma whose central differences across and down add up to at
//   least kEdgeGradient: |Y(x+1, y) - Y(x-1, y)| + |Y(x, y+1) - Y(x, y-1)| (border pixels: none);
// - colour boundary: a pixel of the colour layer (the stylized picture without outlines) whose
//   step |dY| + |dU| + |dV| to its right or its lower neighbour is at least kBoundaryStep and the
//   largest along that line: larger than the step into it, at least the step after it (a ramp of
//   equal steps marks its first pixel);
// - run: a maximal horizontal or vertical line of boundary pixels; long: kLongRun pixels or more;
// - zigzag share: the share of boundary pixels on the treads of stair steps: long runs whose two
//   ends meet long perpendicular runs leaving to opposite sides (a step: "_|" then "|_" turned),
//   not to the same side (the corners of a box);
// - blocky: boundary pixels on long runs with no input edge within 2.5 pixels (dx^2 + dy^2 <= 6),
//   per megapixel;
// - aligned share: the share of boundary pixels with an input edge among their 3 x 3 pixels;
// - specks: 8-connected blobs of at most kLargestSpeck dark pixels, per megapixel; a pixel of the
//   output luma is dark when it lies kSpeckDepth or more below the mean of the 32 pixels at
//   Chebyshev distance 4 around it (pixels nearer the border than 4: never).
#ifndef STY_BENCH_LOOK_MEASURES_H_
#define STY_BENCH_LOOK_MEASURES_H_

#include <cstdint>
#include <vector>

namespace sty::bench {

constexpr int kEdgeGradient = 40;
constexpr int kBoundaryStep = 3;
constexpr int kLongRun = 6;
constexpr int kLargestSpeck = 12;
constexpr int kSpeckDepth = 30;

using Mask = std::vector<uint8_t>;  // 1 or 0 per pixel

Mask input_edges(const uint8_t* luma, int w, int h);
// y, u and v at full size (one sample a pixel).
Mask colour_boundaries(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h);

double zigzag_share(const Mask& boundary, int w, int h);
double blocky_per_mp(const Mask& boundary, const Mask& edges, int w, int h);
double aligned_share(const Mask& boundary, const Mask& edges, int w, int h);
double specks_per_mp(const uint8_t* luma, int w, int h);

}  // namespace sty::bench

#endif  // STY_BENCH_LOOK_MEASURES_H_
