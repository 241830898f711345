// Steady video: temporal hold of painted colours and outlines where the input is still.
#include "stylize/steady.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/kernel_table.h"
#include "edges/darken.h"
#include "stylize/steady_rows.h"

namespace sty::steady {
namespace {

inline int32_t distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

int64_t moved_pixels_c(const uint8_t* in, const uint8_t* anchor, int32_t width, int32_t rows) {
  return rows::moved_pixels(in, anchor, width, rows);
}
void hold_block_row_c(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                      const BlockRow& shown, uint8_t* calm, int32_t width) {
  rows::hold_block_row(in, anchor, painted, shown, calm, width);
}
uint8_t hold_strengths_c(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                         size_t count) {
  return rows::hold_strengths(strength, shown, calm, count);
}

}  // namespace

void init_steady_kernels(SteadyKernels* k, uint32_t cpu_flags) {
  k->moved_pixels = moved_pixels_c;
  k->hold_block_row = hold_block_row_c;
  k->hold_strengths = hold_strengths_c;
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_steady_kernels_avx2(k);
#endif
  (void)cpu_flags;
}

const SteadyKernels& steady_kernels() {
  return KernelTable<SteadyKernels, init_steady_kernels>::get();
}

bool create(SteadyState* state, int32_t width, int32_t height) {
  const int64_t reduced = static_cast<int64_t>(width >> 1) * (height >> 1);
  *state = SteadyState{};
  state->painted = static_cast<uint8_t*>(alloc_array((reduced * 3) >> 1, 1));
  state->anchor = static_cast<uint8_t*>(alloc_array((reduced * 3) >> 1, 1));
  state->strength = static_cast<uint8_t*>(alloc_array(static_cast<int64_t>(width) * height, 1));
  state->calm = static_cast<uint8_t*>(alloc_array(reduced, 1));
  if (state->painted && state->anchor && state->strength && state->calm) {
    return true;
  }
  release(state);
  return false;
}

void release(SteadyState* state) {
  std::free(state->painted);
  std::free(state->anchor);
  std::free(state->strength);
  std::free(state->calm);
  *state = SteadyState{};
}

bool hold_colours(SteadyState* state, StylizationModel* style, int32_t style_index) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const size_t luma_bytes = static_cast<size_t>(w) * h;
  const size_t frame_bytes = (luma_bytes * 3) >> 1;
  uint8_t* input = style->smallFrame;
  uint8_t* painted = style->paintedFrame;

  const SteadyKernels& k = steady_kernels();
  bool afresh = !state->primed || style_index != state->style;
  if (!afresh) {
    afresh = k.moved_pixels(input, state->anchor, w, h) * 4 >
             static_cast<int64_t>(luma_bytes) * rows::kCutQuarters;
  }
  if (afresh) {
    std::memcpy(state->painted, painted, frame_bytes);
    std::memcpy(state->anchor, input, frame_bytes);
    state->primed = true;
    state->style = style_index;
    return true;
  }

  // The shown colours become what this frame shows, block by block; an anchor moves only with a
  // block that takes a new colour.
  for (int32_t by = 0; by < (h >> 1); ++by) {
    k.hold_block_row(
        block_row(input, by, w, luma_bytes), block_row(state->anchor, by, w, luma_bytes),
        block_row(painted, by, w, luma_bytes), block_row(state->painted, by, w, luma_bytes),
        state->calm + static_cast<size_t>(by) * 2 * w, w);
  }
  return false;
}

void darken_luma(SteadyState* state, const StylizationModel* style, const uint8_t* luma,
                 ptrdiff_t luma_stride, uint8_t* out, uint8_t* copy, ptrdiff_t copy_stride,
                 bool afresh) {
  const int32_t w = style->width;
  const int32_t h = style->height;
  const edges::EdgeKernels& k = edges::edge_kernels();
  const SteadyKernels& hold = steady_kernels();
  uint8_t* strength = style->edgeStrength;
  const uint8_t largest =
      edges::smooth_and_measure(k, luma, luma_stride, style->smoothLuma, strength, w, h);
  // A kept strength is this frame's or a shown one, so none exceeds the larger of the two maxima.
  uint8_t bound = largest;
  if (afresh) {
    state->strongest = largest;
  } else {
    // The scale follows the strongest edge only when it has moved by more than an eighth: noise
    // around a step of the scale table would change every outline by a quarter at once.
    if (8 * distance(largest, state->strongest) > state->strongest) state->strongest = largest;
    bound = rows::byte_max(largest, state->largest_shown);
  }
  uint8_t weight[256];
  edges::edge_weights(style->edgeMapArray, state->strongest, weight);
  uint8_t shown_max = 0;
  for (int32_t y = 0; y < h; ++y) {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * w;
    const uint8_t* row = strength + offset;
    uint8_t* shown = state->strength + offset;
    if (afresh) {
      std::memcpy(shown, row, static_cast<size_t>(w));
    } else {
      // Each 2 x 2 block of the half-size frame covers 4 x 4 pixels here.
      const uint8_t* calm = state->calm + static_cast<ptrdiff_t>(y >> 2) * w;
      shown_max =
          rows::byte_max(shown_max, hold.hold_strengths(row, shown, calm, static_cast<size_t>(w)));
    }
    k.darken_row(out + offset, shown, weight, bound, w);
    if (copy) std::memcpy(copy + y * copy_stride, out + offset, static_cast<size_t>(w));
  }
  state->largest_shown = afresh ? largest : shown_max;
}

}  // namespace sty::steady
