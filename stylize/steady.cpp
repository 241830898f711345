// Steady video: temporal hold of painted colours and outlines where the input is still.
#include "stylize/steady.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "edges/darken.h"

namespace sty::steady {
namespace {

// A 2 x 2 block of the reduced frame is still while the sum of its four luma changes from the
// input it was painted from stays within kStillLuma (sensor noise of a few levels a pixel) and
// each chroma sample within kStillChroma. Its outlines are calm, and keep strengths that move by
// noise only, while the luma sum stays within kCalmLuma.
constexpr int32_t kStillLuma = 24;
constexpr int32_t kStillChroma = 6;
constexpr int32_t kCalmLuma = 32;
// A still block keeps its colour while the newly painted one stays this close: region means that
// drift and near-grey hues that flip between neighbouring entries of a hue map. A larger change is
// the segmentation's real answer to the picture, and is followed.
constexpr int32_t kHeldLuma = 24;
constexpr int32_t kHeldChroma = 24;
// A reduced pixel whose luma is this far from its anchor has moved; when more than three quarters
// of them have, the frame is a scene cut, or a camera move that leaves nothing still, and starts
// afresh.
constexpr int32_t kMovedLuma = 8;
constexpr int64_t kCutQuarters = 3;
// Edge strengths that move by this much or less between frames are noise on a calm edge.
constexpr int32_t kStrengthNoise = 2;

inline int32_t distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }
inline uint8_t byte_distance(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>(a > b ? a - b : b - a);
}
inline uint8_t byte_max(uint8_t a, uint8_t b) { return a > b ? a : b; }

// Reduced pixels whose luma moved from its anchor.
int64_t moved_pixels(const uint8_t* in, const uint8_t* anchor, size_t count) {
  int64_t moved = 0;
  for (size_t i = 0; i < count; ++i) moved += byte_distance(in[i], anchor[i]) > kMovedLuma;
  return moved;
}

// The three rows of one row of 2 x 2 blocks: two luma rows and the V/U pairs over them.
struct BlockRow {
  uint8_t* row[3];
};

inline BlockRow block_row(uint8_t* plane, int32_t by, int32_t w, size_t luma_bytes) {
  uint8_t* top = plane + static_cast<size_t>(2 * by) * w;
  return {{top, top + w, plane + luma_bytes + static_cast<size_t>(by) * w}};
}

// Bytes of a block row handled at once: every loop below runs over fixed arrays the compiler
// can vectorise. Even, so that a chunk holds whole blocks.
constexpr int32_t kChunk = 128;

inline uint16_t load_pair(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The block decisions over n bytes (whole blocks) of a block row: a byte pair (one block) of calm
// is 0xFF where the block's outlines are calm, of keep where it keeps its shown colour. A block's
// two bytes are read as one 16-bit word, in either order, so the result is the same on every byte
// order.
void block_masks(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                 const BlockRow& shown, int32_t x0, int32_t n, uint8_t* __restrict calm,
                 uint8_t* __restrict keep) {
  uint8_t input_luma[kChunk], input_chroma[kChunk], colour_luma[kChunk], colour_chroma[kChunk];
  const uint8_t* __restrict in0 = in.row[0] + x0;
  const uint8_t* __restrict in1 = in.row[1] + x0;
  const uint8_t* __restrict in2 = in.row[2] + x0;
  const uint8_t* __restrict an0 = anchor.row[0] + x0;
  const uint8_t* __restrict an1 = anchor.row[1] + x0;
  const uint8_t* __restrict an2 = anchor.row[2] + x0;
  const uint8_t* __restrict pa0 = painted.row[0] + x0;
  const uint8_t* __restrict pa1 = painted.row[1] + x0;
  const uint8_t* __restrict pa2 = painted.row[2] + x0;
  const uint8_t* __restrict sh0 = shown.row[0] + x0;
  const uint8_t* __restrict sh1 = shown.row[1] + x0;
  const uint8_t* __restrict sh2 = shown.row[2] + x0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t two_rows = byte_distance(in0[i], an0[i]) + byte_distance(in1[i], an1[i]);
    input_luma[i] = static_cast<uint8_t>(two_rows < 255 ? two_rows : 255);
    input_chroma[i] = byte_distance(in2[i], an2[i]);
    colour_luma[i] = byte_max(byte_distance(pa0[i], sh0[i]), byte_distance(pa1[i], sh1[i]));
    colour_chroma[i] = byte_distance(pa2[i], sh2[i]);
  }
  for (int32_t b = 0; b < n / 2; ++b) {
    const auto sum = [](uint16_t v) { return static_cast<uint16_t>((v & 0xFF) + (v >> 8)); };
    const auto most = [](uint16_t v) {
      return static_cast<uint16_t>((v & 0xFF) > (v >> 8) ? (v & 0xFF) : (v >> 8));
    };
    // Bitwise ands: no branch per block.
    const uint16_t input =
        static_cast<uint16_t>(
            static_cast<int>(sum(load_pair(input_luma + 2 * b)) <= kStillLuma) &
            static_cast<int>(most(load_pair(input_chroma + 2 * b)) <= kStillChroma));
    const uint16_t quiet = static_cast<uint16_t>(sum(load_pair(input_luma + 2 * b)) <= kCalmLuma);
    const uint16_t colour =
        static_cast<uint16_t>(input & (most(load_pair(colour_luma + 2 * b)) <= kHeldLuma) &
                              (most(load_pair(colour_chroma + 2 * b)) <= kHeldChroma));
    const uint16_t calm_pair = static_cast<uint16_t>(0 - quiet);
    const uint16_t keep_pair = static_cast<uint16_t>(0 - colour);
    std::memcpy(calm + 2 * b, &calm_pair, 2);
    std::memcpy(keep + 2 * b, &keep_pair, 2);
  }
}

// Strengths of calm pixels within kStrengthNoise of the shown ones keep the shown value; the
// others are shown from now on. Returns the largest strength left in strength.
uint8_t hold_strengths(uint8_t* __restrict strength, uint8_t* __restrict shown,
                       const uint8_t* __restrict calm, size_t count) {
  uint8_t largest = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t now = strength[i];
    const uint8_t before = shown[i];
    const uint8_t moved = now > before ? now - before : before - now;
    const uint8_t noise = moved <= kStrengthNoise ? 0xFF : 0;
    const uint8_t hold = noise & calm[i];
    const uint8_t kept = static_cast<uint8_t>((before & hold) | (now & ~hold));
    strength[i] = kept;
    shown[i] = kept;
    largest = kept > largest ? kept : largest;
  }
  return largest;
}

// Where mask is set, painted takes the shown colour; elsewhere the shown colour and the anchor
// follow this frame. Either way shown ends up as painted.
void select_colours(const uint8_t* __restrict mask, const uint8_t* __restrict in,
                    uint8_t* __restrict painted, uint8_t* __restrict shown,
                    uint8_t* __restrict anchor, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t m = mask[k];
    const uint8_t colour = static_cast<uint8_t>((shown[k] & m) | (painted[k] & ~m));
    painted[k] = colour;
    shown[k] = colour;
    anchor[k] = static_cast<uint8_t>((anchor[k] & m) | (in[k] & ~m));
  }
}

}  // namespace

bool create(SteadyState* state, int32_t width, int32_t height) {
  const int64_t reduced = static_cast<int64_t>(width >> 1) * (height >> 1);
  *state = SteadyState{};
  state->painted = static_cast<uint8_t*>(alloc_array((reduced * 3) >> 1, 1));
  state->anchor = static_cast<uint8_t*>(alloc_array((reduced * 3) >> 1, 1));
  state->strength = static_cast<uint8_t*>(alloc_array(static_cast<int64_t>(width) * height, 1));
  state->calm = static_cast<uint8_t*>(alloc_array(reduced >> 1, 1));
  state->calm_row = static_cast<uint8_t*>(alloc_array(width, 1));
  if (state->painted && state->anchor && state->strength && state->calm && state->calm_row) {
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
  std::free(state->calm_row);
  *state = SteadyState{};
}

bool hold_colours(SteadyState* state, StylizationModel* style, int32_t style_index) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const size_t luma_bytes = static_cast<size_t>(w) * h;
  const size_t frame_bytes = (luma_bytes * 3) >> 1;
  uint8_t* input = style->smallFrame;
  uint8_t* painted = style->paintedFrame;

  bool afresh = !state->primed || style_index != state->style;
  if (!afresh) {
    afresh = moved_pixels(input, state->anchor, luma_bytes) * 4 >
             static_cast<int64_t>(luma_bytes) * kCutQuarters;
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
    const BlockRow in_row = block_row(input, by, w, luma_bytes);
    const BlockRow anchor_row = block_row(state->anchor, by, w, luma_bytes);
    const BlockRow painted_row = block_row(painted, by, w, luma_bytes);
    const BlockRow shown_row = block_row(state->painted, by, w, luma_bytes);
    for (int32_t x0 = 0; x0 < w; x0 += kChunk) {
      const int32_t n = w - x0 < kChunk ? w - x0 : kChunk;
      uint8_t mask[kChunk];
      uint8_t* calm = state->calm + static_cast<size_t>(by) * w + x0;
      block_masks(in_row, anchor_row, painted_row, shown_row, x0, n, calm, mask);
      for (int32_t r = 0; r < 3; ++r) {
        select_colours(mask, in_row.row[r] + x0, painted_row.row[r] + x0, shown_row.row[r] + x0,
                       anchor_row.row[r] + x0, n);
      }
    }
  }
  return false;
}

void darken_luma(SteadyState* state, const StylizationModel* style, const uint8_t* luma,
                 ptrdiff_t luma_stride, uint8_t* out, uint8_t* copy, ptrdiff_t copy_stride,
                 bool afresh) {
  const int32_t w = style->width;
  const int32_t h = style->height;
  const edges::EdgeKernels& k = edges::edge_kernels();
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
    bound = byte_max(largest, state->largest_shown);
  }
  uint8_t weight[256];
  edges::edge_weights(style->edgeMapArray, state->strongest, weight);
  uint8_t shown_max = 0;
  uint8_t* calm_row = state->calm_row;
  for (int32_t y = 0; y < h; ++y) {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * w;
    uint8_t* row = strength + offset;
    uint8_t* shown = state->strength + offset;
    if (afresh) {
      std::memcpy(shown, row, static_cast<size_t>(w));
    } else {
      // Each 2 x 2 block of the half-size frame covers 4 x 4 pixels here.
      if ((y & 3) == 0) {
        const uint8_t* blocks = state->calm + static_cast<size_t>(y >> 2) * (w >> 1);
        for (int32_t i = 0; i < (w >> 1); ++i) {
          calm_row[2 * i] = blocks[i];
          calm_row[2 * i + 1] = blocks[i];
        }
      }
      shown_max = byte_max(shown_max, hold_strengths(row, shown, calm_row, static_cast<size_t>(w)));
    }
    k.darken_row(out + offset, row, weight, bound, w);
    if (copy) std::memcpy(copy + y * copy_stride, out + offset, static_cast<size_t>(w));
  }
  state->largest_shown = afresh ? largest : shown_max;
}

}  // namespace sty::steady
