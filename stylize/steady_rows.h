// Row kernels of the steady mode. Plain C++ that the compiler vectorises: steady.cpp compiles
// it for the baseline, steady_avx2.cpp once more with AVX2. Integer arithmetic only, so both give
// the same bytes. Everything here is static: a copy compiled with AVX2 never stands in for the
// others.
#ifndef STY_STYLIZE_STEADY_ROWS_H_
#define STY_STYLIZE_STEADY_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sty::steady {

// The rows of one row of 2 x 2 blocks of a half-size NV21 frame: two luma rows and the V/U pairs
// over them, each width bytes.
struct BlockRow {
  uint8_t* row[3];
};

static inline BlockRow block_row(uint8_t* plane, int32_t by, int32_t w, size_t luma_bytes) {
  uint8_t* top = plane + static_cast<size_t>(2 * by) * w;
  return {{top, top + w, plane + luma_bytes + static_cast<size_t>(by) * w}};
}

// Reduced pixels of a width x rows luma plane whose luma moved from its anchor.
using MovedPixelsFn = int64_t (*)(const uint8_t* in, const uint8_t* anchor, int32_t width,
                                  int32_t rows);
// One block row: every block that keeps its shown colour gets it in painted, every other one
// shows painted from now on and moves its anchor to in; calm gets the row's full-size calm bytes.
using HoldBlockRowFn = void (*)(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                                const BlockRow& shown, uint8_t* calm, int32_t width);
// One row of edge strengths against the shown ones; returns the largest strength shown.
using HoldStrengthsFn = uint8_t (*)(const uint8_t* strength, uint8_t* shown, const uint8_t* calm,
                                    size_t count);

struct SteadyKernels {
  MovedPixelsFn moved_pixels;
  HoldBlockRowFn hold_block_row;
  HoldStrengthsFn hold_strengths;
};

// cpu_flags 0 gives the baseline build; AVX2 overwrites all three where the CPU has it.
void init_steady_kernels(SteadyKernels* k, uint32_t cpu_flags);
void init_steady_kernels_avx2(SteadyKernels* k);

// The table the steady mode reads, filled once for cpu_flags().
const SteadyKernels& steady_kernels();

namespace rows {

// A 2 x 2 block of the reduced frame is still while the sum of its four luma changes from the
// input it was painted from stays within kStillLuma (sensor noise of a few levels a pixel) and
// each chroma sample within kStillChroma. Its outlines are calm, and keep strengths that move by
// noise only, while the luma sum stays within kCalmLuma.
static constexpr int32_t kStillLuma = 24;
static constexpr int32_t kStillChroma = 6;
static constexpr int32_t kCalmLuma = 36;
// A still block keeps its colour while the newly painted one stays this close: region means that
// drift and near-grey hues that flip between neighbouring entries of a hue map. A larger change is
// the segmentation's real answer to the picture, and is followed.
static constexpr int32_t kHeldLuma = 24;
static constexpr int32_t kHeldChroma = 24;
// A block's chroma is also held on its own, while its input chroma is still and its luma sum moved
// by no more than kChromaLuma: noise, texture or an outline over a steady colour.
static constexpr int32_t kChromaLuma = 64;
// A reduced pixel whose luma is this far from its anchor has moved; when more than three quarters
// of them have, the frame is a scene cut, or a camera move that leaves nothing still, and starts
// afresh.
static constexpr int32_t kMovedLuma = 8;
static constexpr int64_t kCutQuarters = 3;
// Edge strengths that move by this much or less between frames are noise on a calm edge.
static constexpr int32_t kStrengthNoise = 2;

static inline uint8_t byte_distance(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>(a > b ? a - b : b - a);
}
static inline uint8_t byte_max(uint8_t a, uint8_t b) { return a > b ? a : b; }

static int64_t moved_pixels(const uint8_t* in, const uint8_t* anchor, int32_t width, int32_t rows) {
  int64_t moved = 0;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* __restrict a = in + static_cast<size_t>(y) * width;
    const uint8_t* __restrict b = anchor + static_cast<size_t>(y) * width;
    uint32_t row = 0;  // a sum of bytes: the compiler widens it in a few wide additions
    for (int32_t x = 0; x < width; ++x) {
      row += static_cast<uint8_t>(byte_distance(a[x], b[x]) > kMovedLuma ? 1 : 0);
    }
    moved += row;
  }
  return moved;
}

// Bytes of a block row handled at once: every loop below runs over fixed arrays the compiler
// can vectorise. Even, so that a chunk holds whole blocks.
static constexpr int32_t kChunk = 128;

static inline uint16_t load_pair(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The block decisions over n bytes (whole blocks) of a block row: a byte pair (one block) of keep
// is 0xFF where the block keeps its shown luma, of keep_chroma where it keeps its shown V/U pair;
// the four bytes of calm over the block's four full-size columns are 0xFF where its outlines are
// calm. A block's two bytes are read as one 16-bit word, in either order, so the result is the
// same on every byte order.
static void block_masks(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                        const BlockRow& shown, int32_t x0, int32_t n, uint8_t* __restrict calm,
                        uint8_t* __restrict keep, uint8_t* __restrict keep_chroma) {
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
    // 1 or 0 as integers, joined by bitwise ands: no branch per block.
    const auto within = [](uint16_t v, int32_t bound) { return static_cast<int32_t>(v <= bound); };
    const uint16_t luma_moved = sum(load_pair(input_luma + 2 * b));
    const uint16_t chroma_moved = most(load_pair(input_chroma + 2 * b));
    const uint16_t chroma_change = most(load_pair(colour_chroma + 2 * b));
    const int32_t input = within(luma_moved, kStillLuma) & within(chroma_moved, kStillChroma);
    const int32_t quiet = within(luma_moved, kCalmLuma);
    const int32_t colour = input & within(most(load_pair(colour_luma + 2 * b)), kHeldLuma) &
                           within(chroma_change, kHeldChroma);
    const int32_t chroma = within(chroma_moved, kStillChroma) & within(luma_moved, kChromaLuma) &
                           within(chroma_change, kHeldChroma);
    const uint32_t calm_columns = 0u - static_cast<uint32_t>(quiet);
    const uint16_t keep_pair = static_cast<uint16_t>(0 - colour);
    const uint16_t chroma_pair = static_cast<uint16_t>(0 - chroma);
    std::memcpy(calm + 4 * b, &calm_columns, 4);
    std::memcpy(keep + 2 * b, &keep_pair, 2);
    std::memcpy(keep_chroma + 2 * b, &chroma_pair, 2);
  }
}

// Strengths of calm pixels within kStrengthNoise of the shown ones keep the shown value; the
// others are shown from now on. Returns the largest strength shown.
static uint8_t hold_strengths(const uint8_t* __restrict strength, uint8_t* __restrict shown,
                              const uint8_t* __restrict calm, size_t count) {
  uint8_t largest = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t now = strength[i];
    const uint8_t before = shown[i];
    const uint8_t moved = now > before ? now - before : before - now;
    const uint8_t noise = moved <= kStrengthNoise ? 0xFF : 0;
    const uint8_t hold = noise & calm[i];
    const uint8_t kept = static_cast<uint8_t>((before & hold) | (now & ~hold));
    shown[i] = kept;
    largest = kept > largest ? kept : largest;
  }
  return largest;
}

// Where mask is set, painted takes the shown colour; elsewhere the shown colour and the anchor
// follow this frame. Either way shown ends up as painted.
static void select_colours(const uint8_t* __restrict mask, const uint8_t* __restrict in,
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

static void hold_block_row(const BlockRow& in, const BlockRow& anchor, const BlockRow& painted,
                           const BlockRow& shown, uint8_t* calm, int32_t w) {
  for (int32_t x0 = 0; x0 < w; x0 += kChunk) {
    const int32_t n = w - x0 < kChunk ? w - x0 : kChunk;
    uint8_t mask[kChunk], mask_chroma[kChunk];
    block_masks(in, anchor, painted, shown, x0, n, calm + 2 * x0, mask, mask_chroma);
    for (int32_t r = 0; r < 3; ++r) {
      select_colours(r == 2 ? mask_chroma : mask, in.row[r] + x0, painted.row[r] + x0,
                     shown.row[r] + x0, anchor.row[r] + x0, n);
    }
  }
}

}  // namespace rows
}  // namespace sty::steady

#endif  // STY_STYLIZE_STEADY_ROWS_H_
