// Trapped-ball fill: square balls fitted between edges and labelled pixels become new regions.
#include "segment/ball_fill.h"

#include <algorithm>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"
#include "segment/plane.h"
#include "stylizeTamro/segment.h"

namespace {

// A pixel blocks a ball if it is an edge, or it or its left or upper neighbour is labelled: a
// region thus keeps balls off its own pixels and off the pixels to its right and below it. Border
// pixels never block. The summed-area table of the mask is built in the same pass.
void block_mask_row(const SegmentationModel* seg, int32_t y, uint8_t* b,
                    const sty::segment::BallFillKernels& k) {
  const int32_t w = seg->width;
  if (y == 0 || y == seg->height - 1) {
    std::memset(b, 0, static_cast<size_t>(w));
    return;
  }
  const int32_t row = y * w;
  const int32_t* labels = seg->labels;
  b[0] = b[w - 1] = 0;
  if (w > 2) {
    k.block_mask_row(seg->edgeMask + row + 1, labels + row + 1, labels + row - w + 1, b + 1, w - 2);
  }
}

void build_block_mask_and_table(SegmentationModel* seg, const sty::segment::BallFillKernels& k) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  uint8_t* block = seg->blockMask;
  uint32_t* table = seg->integral;
  std::memset(block, 0, static_cast<size_t>(w));  // row 0, and a table row of zeros
  std::memset(table, 0, static_cast<size_t>(w) * sizeof(uint32_t));
  for (int32_t y = 1; y < h; ++y) {
    const int32_t row = y * w;
    block_mask_row(seg, y, block + row, k);
    k.integral_row(block + row, table + row - w, table + row, w);
  }
}

// Whether a ball of radius r fits the frame at all; when it does not, the mask is clear.
bool ball_fits(const SegmentationModel* seg, int32_t r) {
  return r >= 0 && r < seg->height - r && r < seg->width - r;
}

// The clear windows of one window row j, from the summed-area rows top (row j) and bottom (row
// j + 2r), spread over the width of their balls into row.
void dilated_window_row(const uint32_t* top, const uint32_t* bottom, uint8_t* row, int32_t w,
                        int32_t r, const sty::segment::BallFillKernels& k) {
  const int32_t side = 2 * r;
  const int32_t extent = side + 1;
  std::memset(row, 0, static_cast<size_t>(side));
  k.clear_windows_row(top, bottom, row + side, w - side, side);
  int32_t reach = 1;
  for (; 2 * reach <= extent; reach *= 2) k.or_ahead_row(row, w, reach);
  if (reach < extent) k.or_ahead_row(row, w, extent - reach);
}

// Marks every ball whose test window is clear. The window (columns x - r + 1 ... x + r, rows
// j + 1 ... j + 2r) is one column and one row short of the ball (columns x - r ... x + r, rows
// j ... j + 2r) on the left and at the top, so a ball may cover blocking pixels there. All tests
// read the one table built before marking.
//
// The mask is the dilation of the clear windows by the ball: each clear window sets the ball's
// right column in its top row, a forward OR over 2r + 1 columns spreads it over the ball's width,
// and a backward OR over 2r + 1 rows over its height. Each OR doubles its reach per pass.
void mark_balls(SegmentationModel* seg, int32_t r, const sty::segment::BallFillKernels& k) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  uint8_t* ball = seg->ballMask;
  if (!ball_fits(seg, r)) {
    std::memset(ball, 0, sty::segment::plane_size(w, h));
    return;
  }
  const int32_t side = 2 * r;
  const int32_t extent = side + 1;
  const uint32_t* s = seg->integral;
  const int32_t window_rows = h - side;
  // Rows below the last window row hold no window.
  std::memset(ball + window_rows * w, 0, static_cast<size_t>(side) * static_cast<size_t>(w));
  for (int32_t j = 0; j < window_rows; ++j) {
    dilated_window_row(s + j * w, s + (j + side) * w, ball + j * w, w, r, k);
  }
  // Rows from window_rows on hold no window yet; rows are rewritten from the bottom up so that
  // every row read is still as the previous pass left it.
  const auto or_from_above = [&](int32_t distance) {
    for (int32_t y = h - 1; y >= distance; --y)
      k.or_row(ball + y * w, ball + (y - distance) * w, w);
  };
  int32_t reach = 1;
  for (; 2 * reach <= extent; reach *= 2) or_from_above(reach);
  if (reach < extent) or_from_above(extent - reach);
}

// The rows first ... last - 1 of the ball mask that mark_balls makes, from a summed-area table of
// the band's own: it starts from a zero row at the first window row the band needs, so it differs
// from the whole frame's table by a constant per column, which cancels in every window sum (modulo
// 2^32 as well). The table lives in a ring of 2r + 1 rows, the rows of seg->integral from first on;
// a block mask row and a window row are made in the rows first and first + 1 of seg->blockMask.
// The band thus needs at least 2r + 1 rows, r >= 1, and the ball must fit the frame. Each ball row
// is the OR of the window rows 2r ... 0 above it, spread over the ball's width.
void mark_balls_in_band(SegmentationModel* seg, int32_t r, int32_t first, int32_t last,
                        const sty::segment::BallFillKernels& k) {
  const int32_t w = seg->width;
  const auto row_bytes = static_cast<size_t>(w);
  const int32_t side = 2 * r;
  const int32_t extent = side + 1;
  const int32_t window_rows = seg->height - side;
  uint8_t* ball = seg->ballMask;
  std::memset(ball + static_cast<size_t>(first) * row_bytes, 0,
              static_cast<size_t>(last - first) * row_bytes);
  const int32_t first_window = first > side ? first - side : 0;
  const int32_t end_window = last < window_rows ? last : window_rows;
  if (first_window >= end_window) return;
  uint32_t* ring = seg->integral + static_cast<size_t>(first) * row_bytes;
  const auto ring_row = [&](int32_t y) { return ring + (y - first_window) % extent * w; };
  uint8_t* block = seg->blockMask + static_cast<size_t>(first) * row_bytes;
  uint8_t* window = block + w;
  std::memset(ring_row(first_window), 0, row_bytes * sizeof(uint32_t));
  for (int32_t y = first_window + 1; y < end_window + side; ++y) {
    block_mask_row(seg, y, block, k);
    k.integral_row(block, ring_row(y - 1), ring_row(y), w);
    const int32_t j = y - side;
    if (j < first_window) continue;
    dilated_window_row(ring_row(j), ring_row(y), window, w, r, k);
    const int32_t top = j > first ? j : first;
    const int32_t bottom = j + side < last ? j + side + 1 : last;
    for (int32_t b = top; b < bottom; ++b)
      k.or_row(ball + static_cast<size_t>(b) * row_bytes, window, w);
  }
}

}  // namespace

namespace sty::segment {

void block_mask_row_c(const uint8_t* edges, const int32_t* labels, const int32_t* above,
                      uint8_t* out, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    out[k] = (edges[k] == 255) | (labels[k] != 0) | (labels[k - 1] != 0) | (above[k] != 0);
  }
}

void integral_row_c(const uint8_t* mask, const uint32_t* above, uint32_t* out, int32_t width) {
  uint32_t row_sum = 0;
  for (int32_t x = 0; x < width; ++x) {
    row_sum += mask[x];
    out[x] = above[x] + row_sum;
  }
}

void clear_windows_row_c(const uint32_t* top, const uint32_t* bottom, uint8_t* out, int32_t count,
                         int32_t side) {
  // Unsigned arithmetic: the window sum is zero exactly when this holds, wrap-around included.
  for (int32_t k = 0; k < count; ++k)
    out[k] = bottom[k + side] + top[k] - top[k + side] == bottom[k];
}

void or_ahead_row_c(uint8_t* row, int32_t width, int32_t distance) {
  for (int32_t x = 0; x < width - distance; ++x) row[x] |= row[x + distance];
}

void or_row_c(uint8_t* dst, const uint8_t* src, int32_t width) {
  for (int32_t x = 0; x < width; ++x) dst[x] |= src[x];
}

int32_t find_seed_c(const uint8_t* ball, const int32_t* labels, int32_t count) {
  int32_t k = 0;
  // Most of the mask is clear: eight of its bytes tested at a time.
  for (; k + 8 <= count; k += 8) {
    uint64_t eight;
    std::memcpy(&eight, ball + k, sizeof eight);
    if (eight != 0) break;
  }
  for (; k < count; ++k) {
    if (ball[k] != 0 && labels[k] == 0) break;
  }
  return k;
}

void init_ball_fill_kernels(BallFillKernels* k, uint32_t cpu_flags) {
  *k = {block_mask_row_c, integral_row_c, clear_windows_row_c,
        or_ahead_row_c,   or_row_c,       find_seed_c};
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_ball_fill_kernels_sse2(k);
#endif
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_ball_fill_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_ball_fill_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_ball_fill_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const BallFillKernels& ball_fill_kernels() {
  return KernelTable<BallFillKernels, init_ball_fill_kernels>::get();
}

}  // namespace sty::segment

void CS_ComputeIntegralData(uint32_t* table, const uint8_t* mask, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  uint32_t row_sum = 0;
  for (int32_t x = 0; x < width; ++x) {
    row_sum += mask[x];
    table[x] = row_sum;
  }
  for (int32_t y = 1; y < height; ++y) {
    const int32_t row = y * width;
    row_sum = 0;
    for (int32_t x = 0; x < width; ++x) {
      row_sum += mask[row + x];
      table[row + x] = table[row - width + x] + row_sum;
    }
  }
}

namespace sty::segment {

void mark_ball_mask(SegmentationModel* seg, int32_t radius, Workers* workers) {
  const int32_t h = seg->height;
  const BallFillKernels& kernels = ball_fill_kernels();
  // Bands of a few ball heights at least: each makes 4r table rows more than it keeps.
  const int32_t min_band = 4 * (2 * radius + 1);
  const int32_t bands = workers && workers->threads > 1 && radius >= 1 && ball_fits(seg, radius)
                            ? std::min(2 * workers->threads, h / min_band)
                            : 1;
  if (bands > 1) {
    for_each_part(workers, bands, [&](int32_t p) {
      const Band band = band_of(h, bands, p);
      mark_balls_in_band(seg, radius, band.first, band.last, kernels);
    });
  } else if (plane_size(seg->width, h) > 0) {
    build_block_mask_and_table(seg, kernels);
    mark_balls(seg, radius, kernels);
  }
}

}  // namespace sty::segment
