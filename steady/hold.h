// Steady video: what a context remembers of the frames it has shown, so that areas whose input
// stays still keep their painted colours and outlines while sensor noise and the segmentation's
// small changes come and go. Moving content, a change of style and a scene cut are followed at
// once, and the first frame after creation or a reset is exactly the default output.
// Row kernels, their table, the state and the drivers.
#ifndef STY_STEADY_HOLD_H_
#define STY_STEADY_HOLD_H_

#include <cstddef>
#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::steady {

// The rows of one row of 2 x 2 blocks of a half-size NV21 frame: two luma rows and the V/U pairs
// over them, each width bytes.
struct BlockRow {
  uint8_t* row[3];
};

inline BlockRow block_row(uint8_t* plane, int32_t by, int32_t w, size_t luma_bytes) {
  uint8_t* top = plane + static_cast<size_t>(2 * by) * w;
  return {{top, top + w, plane + luma_bytes + static_cast<size_t>(by) * w}};
}

// What a block's decisions compare against, all inclusive bounds. A block's input luma change is
// the sum over its four luma samples of the distance to the input its colour was painted from
// (each pair of rows capped at 255: 0 ... 510), its input chroma change the larger of its two
// chroma distances; its colour changes are the largest distances between the newly painted and
// the shown samples, luma and chroma apart. Every limit lies in 0 ... 510.
struct HoldLimits {
  int32_t still_luma;    // input luma change of a still block
  int32_t still_chroma;  // input chroma change of a still block
  int32_t calm_luma;     // input luma change of a block whose outlines are calm
  int32_t held_luma;     // colour luma change a still block keeps its shown luma over
  int32_t held_chroma;   // colour chroma change a block keeps its shown V/U pair over
  int32_t chroma_luma;   // input luma change a block with still chroma keeps its V/U pair over
};

// Reduced pixels of one luma row whose distance from the anchor exceeds moved_luma (0 ... 255).
using MovedInRowFn = int32_t (*)(const uint8_t* in, const uint8_t* anchor, int32_t width,
                                 int32_t moved_luma);
// One block row (width even, whole blocks): a block whose input is still (luma and chroma) and
// whose colour changes are within the limits gets its shown colour in painted; its V/U pair alone
// where only its chroma qualifies. Every other row of a block shows painted from now on and moves
// its anchor to in. shown ends up as painted. calm gets 2 * width bytes, 0xFF over the four
// full-size columns of a calm block, 0 elsewhere.
using HoldBlockRowFn = void (*)(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                                const BlockRow& shown, uint8_t* calm, int32_t width,
                                const HoldLimits& limits);
// One row of edge strengths against the shown ones: where calm is set and the strength moved by
// noise (0 ... 255) or less, the shown value stays; elsewhere the new one is shown (bitwise, by
// the calm byte). With trail set, a calm shown value that the strength left by more than noise
// moves only as far as needed to come within noise of it again. Returns the largest strength
// shown.
using HoldStrengthsFn = uint8_t (*)(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                                    int32_t width, int32_t noise, bool trail);

struct SteadyKernels {
  MovedInRowFn moved_in_row;
  HoldBlockRowFn hold_block_row;
  HoldStrengthsFn hold_strengths;
};

int32_t moved_in_row_c(const uint8_t* in, const uint8_t* anchor, int32_t width, int32_t moved_luma);
void hold_block_row_c(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                      const BlockRow& shown, uint8_t* calm, int32_t width,
                      const HoldLimits& limits);
uint8_t hold_strengths_c(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                         int32_t width, int32_t noise, bool trail);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_steady_kernels(SteadyKernels* k, uint32_t cpu_flags);
#if STY_HAVE_SSE2
void init_steady_kernels_sse2(SteadyKernels* k);
#endif
#if STY_HAVE_AVX2
void init_steady_kernels_avx2(SteadyKernels* k);
#endif
#if STY_HAVE_NEON
void init_steady_kernels_neon(SteadyKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_steady_kernels_simd128(SteadyKernels* k);
#endif

// The table the steady mode uses, filled once for cpu_flags() (base/kernel_table.h).
const SteadyKernels& steady_kernels();

struct SteadyState {
  bool primed;            // a frame has been shown since creation or the last reset
  int32_t style;          // style of that frame
  uint8_t strongest;      // strongest edge whose scale the outlines use
  uint8_t largest_shown;  // largest edge strength shown
  int32_t noise;          // the camera's noise in sixteenths of a level (mean input luma change of
                          // a still block's four samples), -1 until measured
  int32_t outline_noise;  // edge strengths that move by this much or less are noise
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
// only its luma moved, by a little. Returns true when the frame starts afresh instead (the first
// frame, a new style, or a scene cut): paintedFrame is then untouched.
bool hold_colours(SteadyState* state, StylizationModel* style, int32_t style_index);

// The edge darkening of sty::edges::darken_luma with the outline scale held while the strongest
// edge wanders a little, and edge strengths held where the input is calm and they move by sensor
// noise only (on a camera whose noise is large against the frame's contrast, trailing a strength
// that leaves the noise band by that noise). afresh (as hold_colours returned) takes this frame's
// scale and strengths exactly. In three steps, after the model's edgeStrength holds this frame's
// strengths, largest the largest: begin_darkening chooses the scale, fills weight and returns the
// largest strength a row may show (the strengths may then be lowered, never raised, before the
// rows); darken_row holds the strengths of luma row y and darkens row, the output's row y,
// returning the largest strength it shows, for any rows in any order or at once; end_darkening
// takes the largest of those.
uint8_t begin_darkening(SteadyState* state, const StylizationModel* style, uint8_t largest,
                        bool afresh, uint8_t weight[256]);
uint8_t darken_row(SteadyState* state, const StylizationModel* style, const uint8_t weight[256],
                   uint8_t bound, bool afresh, int32_t y, uint8_t* row);
// Or in place of darken_row, where the strengths shown are to be lowered before they are drawn:
// hold_row holds the strengths of row y as darken_row does and writes those it shows into the
// model's row y, for edges::darken_row to draw; it returns the largest strength it shows. The
// strengths held stay as they were shown, whatever is then drawn.
uint8_t hold_row(SteadyState* state, const StylizationModel* style, bool afresh, int32_t y);
void end_darkening(SteadyState* state, uint8_t largest, uint8_t shown, bool afresh);

}  // namespace sty::steady

#endif  // STY_STEADY_HOLD_H_
