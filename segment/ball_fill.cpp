// Trapped-ball fill: square balls fitted between edges and labelled pixels become new regions.
#include "segment/ball_fill.h"

#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "segment/lab_records.h"
#include "segment/label_capacity.h"
#include "segment/plane.h"
#include "segment/queues.h"
#include "stylizeTamro/segment.h"

namespace {

// A pixel blocks a ball if it is an edge, or it or its left or upper neighbour is labelled: a region
// thus keeps balls off its own pixels and off the pixels to its right and below it. Border pixels
// never block. The summed-area table of the mask is built in the same pass.
void build_block_mask_and_table(SegmentationModel* seg, const sty::segment::BallFillKernels& k) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const int32_t* labels = seg->labels;
  const uint8_t* edges = seg->edgeMask;
  uint8_t* block = seg->blockMask;
  uint32_t* table = seg->integral;
  std::memset(block, 0, static_cast<size_t>(w));  // row 0, and a table row of zeros
  std::memset(table, 0, static_cast<size_t>(w) * sizeof(uint32_t));
  for (int32_t y = 1; y < h; ++y) {
    const int32_t row = y * w;
    uint8_t* b = block + row;
    if (y == h - 1) {
      std::memset(b, 0, static_cast<size_t>(w));
    } else {
      b[0] = b[w - 1] = 0;
      if (w > 2) {
        k.block_mask_row(edges + row + 1, labels + row + 1, labels + row - w + 1, b + 1, w - 2);
      }
    }
    k.integral_row(b, table + row - w, table + row, w);
  }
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
  if (r < 0 || r >= h - r || r >= w - r) {
    std::memset(ball, 0, sty::segment::plane_size(w, h));
    return;
  }
  const int32_t side = 2 * r;
  const int32_t extent = side + 1;
  const uint32_t* s = seg->integral;
  const int32_t window_rows = h - side;
  // The window tests write each window row from column side on; the rest of the mask starts clear.
  std::memset(ball + window_rows * w, 0, static_cast<size_t>(side) * static_cast<size_t>(w));
  for (int32_t j = 0; j < window_rows; ++j) {
    uint8_t* row = ball + j * w;
    std::memset(row, 0, static_cast<size_t>(side));
    k.clear_windows_row(s + j * w, s + (j + side) * w, row + side, w - side, side);
    int32_t reach = 1;
    for (; 2 * reach <= extent; reach *= 2) k.or_ahead_row(row, w, reach);
    if (reach < extent) k.or_ahead_row(row, w, extent - reach);
  }
  // Rows from window_rows on hold no window yet; rows are rewritten from the bottom up so that
  // every row read is still as the previous pass left it.
  const auto or_from_above = [&](int32_t distance) {
    for (int32_t y = h - 1; y >= distance; --y) k.or_row(ball + y * w, ball + (y - distance) * w, w);
  };
  int32_t reach = 1;
  for (; 2 * reach <= extent; reach *= 2) or_from_above(reach);
  if (reach < extent) or_from_above(extent - reach);
}

// Labels the 4-connected area of ball pixels around (x, y) with label; a pixel is labelled when it
// is queued, so none is queued twice. False when the queue could not grow and pixels went unvisited.
bool flood_region(SegmentationModel* seg, int32_t x, int32_t y, int32_t label) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  RegionColorModel& region = seg->regions[label];
  NQ* fifo = seg->fifo;
  int32_t* labels = seg->labels;
  const uint8_t* ball = seg->ballMask;
  const uint8_t* lab = seg->lab;
  int32_t sum[3] = {0, 0, 0};
  int32_t count = 0;
  bool queued_all = true;
  const auto take = [&](int32_t px, int32_t py, int32_t i) {
    queued_all &= sty::segment::push_nq(fifo, px, py);
    labels[i] = label;
    sum[0] += lab[3 * i];
    sum[1] += lab[3 * i + 1];
    sum[2] += lab[3 * i + 2];
    ++count;
  };
  take(x, y, y * w + x);
  while (fifo->head != fifo->tail) {
    const NQItem p = fifo->items[fifo->head++];
    for (int n = 0; n < 4; ++n) {
      const int32_t nx = p.x + dx[n];
      const int32_t ny = p.y + dy[n];
      if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
      const int32_t i = ny * w + nx;
      if (ball[i] == 0 || labels[i] != 0) continue;
      take(nx, ny, i);
    }
  }
  // The record starts from cleared Lab sums; its colour sums stay as they are.
  region.labSum[0] = sum[0];
  region.labSum[1] = sum[1];
  region.labSum[2] = sum[2];
  region.pixelCount = count;
  return queued_all;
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
  for (int32_t k = 0; k < count; ++k) out[k] = bottom[k + side] + top[k] - top[k + side] == bottom[k];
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

// Labels run on from regionCount and stop at the capacity of regions: once the next label would
// pass it (only reachable when a caller brings a regionCount above the pixel count), the scan ends
// and the ball pixels not yet labelled stay unlabelled for the final growing pass to claim.
namespace sty::segment {

bool fill_balls(SegmentationModel* seg, int32_t radius, LabelRoom* room) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t n = plane_size(w, h);
  const BallFillKernels& kernels = ball_fill_kernels();
  if (n > 0) {
    build_block_mask_and_table(seg, kernels);
    mark_balls(seg, radius, kernels);
  }

  LabelRoom full = full_label_room(w, h);
  if (!room) room = &full;
  Reset_NQ(seg->fifo);
  if (n == 0) return true;
  bool complete = true;
  const FindSeedFn find_seed = kernels.find_seed;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t row = y * w;
    for (int32_t x = 0;; ++x) {
      x += find_seed(seg->ballMask + row + x, seg->labels + row + x, w - x);
      if (x >= w) break;
      // A label must lie in 1 ... capacity; a negative count would give labels 0 and below.
      bool out_of_memory = false;
      if (seg->regionCount < 0 ||
          !room_for_label(seg, room, int64_t{seg->regionCount} + 1, &out_of_memory)) {
        return complete && !out_of_memory;
      }
      complete &= flood_region(seg, x, y, ++seg->regionCount);
    }
  }
  return complete;
}

}  // namespace sty::segment

void CS_SegmentFillball(SegmentationModel* seg, int32_t radius) {
  sty::segment::fill_balls(seg, radius, nullptr);
}
