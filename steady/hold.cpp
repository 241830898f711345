// Steady video: temporal hold of painted colours and outlines where the input is still.
#include "steady/hold.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/cpu.h"
#include "base/kernel_table.h"
#include "edges/darken.h"

namespace sty::steady {
namespace {

// A 2 x 2 block of the reduced frame is still while its input luma change stays within 24 (sensor
// noise of a few levels a pixel) and its chroma within 6. Its outlines are calm, and keep
// strengths that move by noise only, while the luma change stays within 36. A still block keeps
// its colour while the newly painted one stays within 64 in luma and 48 in chroma: region means
// that drift, near-grey hues that flip between neighbouring entries of a hue map, and a region
// that takes a new colour because part of it moves, which must not drag its still blocks along;
// a larger change is the segmentation's new answer to the picture, and is followed. Its V/U pair
// is also held on its own while its input luma change stays within 96: noise, texture or an
// outline over a steady colour, or a moving camera over one, whose luma moves while its hue
// stays.
constexpr HoldLimits kLimits = {24, 6, 36, 64, 48, 96};
// A reduced pixel whose luma is this far from its anchor has moved; when more than three quarters
// of them have, the frame is a scene cut, or a camera move that leaves nothing still, and starts
// afresh.
constexpr int32_t kMovedLuma = 8;
constexpr int64_t kCutQuarters = 3;
// The camera's noise, as the mean input luma change of the still blocks, is measured on every
// sixteenth row of blocks and followed at a quarter a frame, in sixteenths of a level.
constexpr int32_t kNoiseRowStep = 16;
constexpr int32_t kNoiseUnknown = -1;
// Edge strengths that move by the outline noise or less between frames are noise on a calm edge;
// the outline scale holds while the strongest edge moves by no more than the outline noise in
// sixteenths of it (an eighth at the least). The outline noise is the camera's noise in steps of
// the outline scale (256 over the strongest edge), one level for each 30 of them: a frame of low
// contrast turns the same noise into larger swings of outline weight. At least 2, the tolerance
// that contrasty frames need; at most 5, below the strength of an outline worth following.
constexpr int32_t kLeastOutlineNoise = 2;
constexpr int32_t kMostOutlineNoise = 5;
constexpr int64_t kNoisePerOutlineLevel = 30;
// From this outline noise on, the camera is noisy against the frame's contrast: a strength that
// leaves the noise band is mostly noise itself, and jumping to it would show that noise, so a
// calm edge's strength trails the new one by the outline noise instead. Such a camera's noise also
// moves still blocks past the luma bounds of a contrasty one: its still and calm bounds are a third
// larger.
constexpr int32_t kNoisyOutlineNoise = 4;
constexpr HoldLimits kNoisyLimits = {32, 6, 48, 64, 48, 96};

inline int32_t distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }
inline int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t capped(int32_t v) { return v < 255 ? v : 255; }

// Sum and count of the input luma changes (as HoldLimits counts them) of the still blocks on every
// kNoiseRowStep-th row of blocks.
struct NoiseSample {
  int64_t sum;
  int64_t blocks;
};

NoiseSample sample_noise(const uint8_t* input, const uint8_t* anchor, int32_t w, int32_t h,
                         size_t luma_bytes) {
  NoiseSample n{0, 0};
  for (int32_t by = 0; by < (h >> 1); by += kNoiseRowStep) {
    const size_t top = static_cast<size_t>(2 * by) * w;
    const size_t chroma = luma_bytes + static_cast<size_t>(by) * w;
    for (int32_t x = 0; x + 1 < w; x += 2) {
      int32_t luma_moved = 0, chroma_moved = 0;
      for (size_t i = x; i < static_cast<size_t>(x) + 2; ++i) {
        luma_moved += capped(distance(input[top + i], anchor[top + i]) +
                             distance(input[top + w + i], anchor[top + w + i]));
        chroma_moved = larger(chroma_moved, distance(input[chroma + i], anchor[chroma + i]));
      }
      if (luma_moved <= kLimits.still_luma && chroma_moved <= kLimits.still_chroma) {
        n.sum += luma_moved;
        ++n.blocks;
      }
    }
  }
  return n;
}

// The outline noise for a camera noise (sixteenths) and an outline scale's strongest edge, to the
// nearest level.
int32_t outline_noise(int32_t noise, int32_t strongest) {
  const int64_t step = 16 * kNoisePerOutlineLevel * larger(strongest, 1);
  const int64_t levels = (static_cast<int64_t>(noise) * 256 + step / 2) / step;
  return static_cast<int32_t>(levels < kLeastOutlineNoise  ? kLeastOutlineNoise
                              : levels > kMostOutlineNoise ? kMostOutlineNoise
                                                           : levels);
}

}  // namespace

int32_t moved_in_row_c(const uint8_t* in, const uint8_t* anchor, int32_t width,
                       int32_t moved_luma) {
  int32_t moved = 0;
  for (int32_t x = 0; x < width; ++x) moved += distance(in[x], anchor[x]) > moved_luma ? 1 : 0;
  return moved;
}

void hold_block_row_c(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                      const BlockRow& shown, uint8_t* calm, int32_t width,
                      const HoldLimits& limits) {
  for (int32_t x = 0; x + 1 < width; x += 2) {
    int32_t luma_moved = 0, chroma_moved = 0, colour_luma = 0, colour_chroma = 0;
    for (int32_t i = x; i < x + 2; ++i) {
      luma_moved += capped(distance(in.row[0][i], anchor.row[0][i]) +
                           distance(in.row[1][i], anchor.row[1][i]));
      chroma_moved = larger(chroma_moved, distance(in.row[2][i], anchor.row[2][i]));
      colour_luma = larger(colour_luma, distance(painted.row[0][i], shown.row[0][i]));
      colour_luma = larger(colour_luma, distance(painted.row[1][i], shown.row[1][i]));
      colour_chroma = larger(colour_chroma, distance(painted.row[2][i], shown.row[2][i]));
    }
    const bool chroma_still = chroma_moved <= limits.still_chroma;
    const bool held_chroma = colour_chroma <= limits.held_chroma;
    const bool keep_luma = chroma_still && luma_moved <= limits.still_luma && held_chroma &&
                           colour_luma <= limits.held_luma;
    const bool keep_chroma = chroma_still && luma_moved <= limits.chroma_luma && held_chroma;
    std::memset(calm + 2 * x, luma_moved <= limits.calm_luma ? 0xFF : 0, 4);
    for (int32_t r = 0; r < 3; ++r) {
      const bool keep = r == 2 ? keep_chroma : keep_luma;
      for (int32_t i = x; i < x + 2; ++i) {
        if (keep) {
          painted.row[r][i] = shown.row[r][i];
        } else {
          shown.row[r][i] = painted.row[r][i];
          anchor.row[r][i] = in.row[r][i];
        }
      }
    }
  }
}

uint8_t hold_strengths_c(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                         int32_t width, int32_t noise, bool trail) {
  uint8_t largest = 0;
  for (int32_t x = 0; x < width; ++x) {
    const int32_t now = strength[x];
    const int32_t before = shown[x];
    const int32_t held = !trail                 ? (distance(now, before) <= noise ? before : now)
                         : before < now - noise ? now - noise
                         : before > now + noise ? now + noise
                                                : before;
    const uint8_t kept = static_cast<uint8_t>((held & calm[x]) | (now & ~calm[x]));
    shown[x] = kept;
    if (kept > largest) largest = kept;
  }
  return largest;
}

void init_steady_kernels(SteadyKernels* k, uint32_t cpu_flags) {
  k->moved_in_row = moved_in_row_c;
  k->hold_block_row = hold_block_row_c;
  k->hold_strengths = hold_strengths_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_steady_kernels_sse2(k);
#endif
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_steady_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_steady_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_steady_kernels_simd128(k);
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
    int64_t moved = 0;
    for (int32_t y = 0; y < h; ++y) {
      const size_t offset = static_cast<size_t>(y) * w;
      moved += k.moved_in_row(input + offset, state->anchor + offset, w, kMovedLuma);
    }
    afresh = moved * 4 > static_cast<int64_t>(luma_bytes) * kCutQuarters;
  }
  if (afresh) {
    std::memcpy(state->painted, painted, frame_bytes);
    std::memcpy(state->anchor, input, frame_bytes);
    state->primed = true;
    state->style = style_index;
    state->noise = kNoiseUnknown;
    state->outline_noise = kLeastOutlineNoise;
    return true;
  }

  // Still blocks compare two frames of the same scene, so what moves them is the camera's noise.
  const NoiseSample sample = sample_noise(input, state->anchor, w, h, luma_bytes);
  if (sample.blocks > 0) {
    const int32_t measured = static_cast<int32_t>(16 * sample.sum / sample.blocks);
    state->noise =
        state->noise == kNoiseUnknown ? measured : (3 * state->noise + measured + 2) >> 2;
  }
  if (state->noise != kNoiseUnknown) {
    state->outline_noise = outline_noise(state->noise, state->strongest);
  }

  // The shown colours become what this frame shows, block by block; an anchor moves only with a
  // block that takes a new colour.
  const HoldLimits& limits = state->outline_noise >= kNoisyOutlineNoise ? kNoisyLimits : kLimits;
  for (int32_t by = 0; by < (h >> 1); ++by) {
    k.hold_block_row(
        block_row(input, by, w, luma_bytes), block_row(state->anchor, by, w, luma_bytes),
        block_row(painted, by, w, luma_bytes), block_row(state->painted, by, w, luma_bytes),
        state->calm + static_cast<size_t>(by) * 2 * w, w, limits);
  }
  return false;
}

uint8_t begin_darkening(SteadyState* state, const StylizationModel* style, uint8_t largest,
                        bool afresh, uint8_t weight[256]) {
  // A kept strength is this frame's or a shown one, so none exceeds the larger of the two maxima.
  uint8_t bound = largest;
  if (afresh) {
    state->strongest = largest;
  } else {
    // The scale follows the strongest edge only when it has moved by more than the noise allows:
    // noise around a step of the scale table would change every outline by a quarter at once.
    if (16 * distance(largest, state->strongest) > state->strongest * state->outline_noise) {
      state->strongest = largest;
    }
    bound = static_cast<uint8_t>(larger(largest, state->largest_shown));
  }
  edges::edge_weights(style->edgeMapArray, state->strongest, weight);
  return bound;
}

namespace {

// The strengths of row y held into state->strength; the largest shown (0 when afresh).
uint8_t hold_strength_row(SteadyState* state, const StylizationModel* style, bool afresh,
                          int32_t y) {
  const int32_t w = style->width;
  const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * w;
  const uint8_t* strength = style->edgeStrength + offset;
  uint8_t* shown = state->strength + offset;
  if (afresh) {
    std::memcpy(shown, strength, static_cast<size_t>(w));
    return 0;
  }
  // Each 2 x 2 block of the half-size frame covers 4 x 4 pixels here.
  const uint8_t* calm = state->calm + static_cast<ptrdiff_t>(y >> 2) * w;
  return steady_kernels().hold_strengths(strength, shown, calm, w, state->outline_noise,
                                         state->outline_noise >= kNoisyOutlineNoise);
}

}  // namespace

uint8_t darken_row(SteadyState* state, const StylizationModel* style, const uint8_t weight[256],
                   uint8_t bound, bool afresh, int32_t y, uint8_t* row) {
  const uint8_t shown_max = hold_strength_row(state, style, afresh, y);
  const int32_t w = style->width;
  edges::edge_kernels().darken_row(row, state->strength + static_cast<ptrdiff_t>(y) * w, weight,
                                   bound, w);
  return shown_max;
}

uint8_t hold_row(SteadyState* state, const StylizationModel* style, bool afresh, int32_t y) {
  const uint8_t shown_max = hold_strength_row(state, style, afresh, y);
  const int32_t w = style->width;
  const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * w;
  std::memcpy(style->edgeStrength + offset, state->strength + offset, static_cast<size_t>(w));
  return shown_max;
}

void end_darkening(SteadyState* state, uint8_t largest, uint8_t shown, bool afresh) {
  state->largest_shown = afresh ? largest : shown;
}

}  // namespace sty::steady
