// Smoothing, edge strength and darkening of the full-size luma: row kernels, their table, drivers.
#ifndef STY_EDGES_DARKEN_H_
#define STY_EDGES_DARKEN_H_

#include <cstddef>
#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::edges {

// Scalar pixel arithmetic shared with the SIMD files; static so that a copy compiled with -mavx2
// can never stand in for the others.

// (72 a + 111 b + 72 c) >> 8. 72 (a + c) + 111 b <= 65025: unsigned 16-bit lanes suffice.
static inline uint8_t smooth3(int32_t a, int32_t b, int32_t c) {
  return static_cast<uint8_t>((72 * (a + c) + 111 * b) >> 8);
}

// Largest drop from centre to a darker 4-neighbour, 0 if none: a max of saturating differences.
static inline uint8_t drop_to_neighbours(int32_t centre, int32_t up, int32_t down, int32_t left,
                                         int32_t right) {
  const auto fall = [centre](int32_t n) { return centre > n ? centre - n : 0; };
  const int32_t vertical = fall(up) > fall(down) ? fall(up) : fall(down);
  const int32_t horizontal = fall(left) > fall(right) ? fall(left) : fall(right);
  return static_cast<uint8_t>(vertical > horizontal ? vertical : horizontal);
}

// Horizontal pass of one row: dst[x] for x = 1 ... width - 2; dst[0] and dst[width - 1] untouched.
// dst lies apart from src.
using SmoothRowFn = void (*)(const uint8_t* src, uint8_t* dst, int32_t width);
// Vertical pass of one row in place: row[x] = smooth3(upper[x], row[x], lower[x]), x = 1 ...
// width-2.
using SmoothColumnsFn = void (*)(const uint8_t* upper, uint8_t* row, const uint8_t* lower,
                                 int32_t width);
// Edge strengths of one smoothed row: strength[x] for x = 2 ... width - 3, 0 in the two outer
// columns each side; strength lies apart from the rows. Returns the largest strength of the row.
using StrengthRowFn = uint8_t (*)(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                                  uint8_t* strength, int32_t width);
// out[x] = (out[x] * weight[strength[x]]) >> 8; the product fits unsigned 16 bits. No strength
// exceeds strongest, so table lookups need only weight[0 ... strongest].
using DarkenRowFn = void (*)(uint8_t* out, const uint8_t* strength, const uint8_t* weight,
                             uint8_t strongest, int32_t width);

struct EdgeKernels {
  SmoothRowFn smooth_row;
  SmoothColumnsFn smooth_columns;
  StrengthRowFn strength_row;
  DarkenRowFn darken_row;
};

void smooth_row_c(const uint8_t* src, uint8_t* dst, int32_t width);
void smooth_columns_c(const uint8_t* upper, uint8_t* row, const uint8_t* lower, int32_t width);
uint8_t strength_row_c(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                       uint8_t* strength, int32_t width);
void darken_row_c(uint8_t* out, const uint8_t* strength, const uint8_t* weight, uint8_t strongest,
                  int32_t width);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_edge_kernels(EdgeKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_edge_kernels_sse2(EdgeKernels* k);
#endif
#if STY_HAVE_AVX2
void init_edge_kernels_avx2(EdgeKernels* k);
#endif
#if STY_HAVE_NEON
void init_edge_kernels_neon(EdgeKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_edge_kernels_simd128(EdgeKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const EdgeKernels& edge_kernels();

// CS_GaussianSmooth of src into smooth and, unless strength is null, the edge strengths of the
// whole plane (outer two rows and columns 0), in one pass down the rows: the lopsided vertical
// pass only looks one row up and one down, and a strength row needs the smoothed rows next to it.
// Returns the largest strength (0 without strengths). Needs width and height of at least 3.
// src rows lie src_stride bytes apart; the model's planes are packed.
uint8_t smooth_and_measure(const EdgeKernels& k, const uint8_t* src, ptrdiff_t src_stride,
                           uint8_t* smooth, uint8_t* strength, int32_t width, int32_t height);

// Weight per strength for a frame whose strongest edge is strongest: the curve at
// min(strength * MAX_DIST_Table[strongest], 255).
void edge_weights(const uint8_t* curve, uint8_t strongest, uint8_t weight[256]);

// CS_AdapativeEdge of the model's width x height luma (rows luma_stride bytes apart) into the
// packed out. Needs width and height of at least 3.
void darken_luma(const StylizationModel* style, const uint8_t* luma, ptrdiff_t luma_stride,
                 uint8_t* out);

// darken_luma in steps: measure_edges smooths the luma into the model and returns the strongest
// edge; then, with its weights, darken_row darkens row, the output's luma row y, by the model's
// strengths of row y, for any rows in any order or at once.
uint8_t measure_edges(const StylizationModel* style, const uint8_t* luma, ptrdiff_t luma_stride);
void darken_row(const StylizationModel* style, const uint8_t weight[256], uint8_t strongest,
                int32_t y, uint8_t* row);

}  // namespace sty::edges

#endif  // STY_EDGES_DARKEN_H_
