// Trapped-ball fill: square balls fitted between edges and labelled pixels become new regions.
#include <cstring>

#include "segment/plane.h"
#include "stylize/label_capacity.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace {

// A pixel blocks a ball if it is an edge, or it or its left or upper neighbour is labelled: a region
// thus keeps balls off its own pixels and off the pixels to its right and below it. Border pixels
// never block.
void build_block_mask(SegmentationModel* seg) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  for (int32_t y = 1; y < h - 1; ++y) {
    for (int32_t x = 1; x < w - 1; ++x) {
      const int32_t i = y * w + x;
      const int32_t* labels = seg->labels;
      seg->blockMask[i] = seg->edgeMask[i] == 255 || labels[i] != 0 || labels[i - 1] != 0 ||
                          labels[i - w] != 0;
    }
  }
}

// Marks every ball whose test window is clear. The window (columns x - r + 1 ... x + r, rows
// j + 1 ... j + 2r) is one column and one row short of the ball on the left and at the top, so a ball
// may cover blocking pixels there. All tests read the one table built before marking.
void mark_balls(SegmentationModel* seg, int32_t r) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  if (r < 0 || r >= h - r || r >= w - r) return;
  const uint32_t* s = seg->integral;
  for (int32_t j = 0; j + 2 * r < h; ++j) {
    const int32_t top = j * w;
    const int32_t bottom = (j + 2 * r) * w;
    for (int32_t x = r; x + r < w; ++x) {
      // Unsigned arithmetic: the window sum is zero exactly when this holds, wrap-around included.
      if (s[bottom + x + r] + s[top + x - r] - s[top + x + r] != s[bottom + x - r]) continue;
      for (int32_t y = j; y <= j + 2 * r; ++y) {
        std::memset(seg->ballMask + y * w + x - r, 1, static_cast<size_t>(2 * r + 1));
      }
    }
  }
}

// Labels the 4-connected area of ball pixels around (x, y) with label; a pixel is labelled when it
// is queued, so none is queued twice.
void flood_region(SegmentationModel* seg, int32_t x, int32_t y, int32_t label) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  RegionColorModel* region = seg->regions + label;
  NQ* fifo = seg->fifo;
  const NQItem start{x, y};
  insert_NQ(fifo, &start);
  seg->labels[y * w + x] = label;
  CS_InitLabmodel(region);
  CS_AddLabColor(region, seg->lab + 3 * (y * w + x));
  while (fifo->head != fifo->tail) {
    const NQItem p = *extract_NQ(fifo);
    for (int k = 0; k < 4; ++k) {
      const int32_t nx = p.x + dx[k];
      const int32_t ny = p.y + dy[k];
      if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
      const int32_t i = ny * w + nx;
      if (seg->ballMask[i] == 0 || seg->labels[i] != 0) continue;
      const NQItem next{nx, ny};
      insert_NQ(fifo, &next);
      seg->labels[i] = label;
      CS_AddLabColor(region, seg->lab + 3 * i);
    }
  }
}

}  // namespace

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
void CS_SegmentFillball(SegmentationModel* seg, int32_t radius) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t n = sty::segment::plane_size(w, h);
  std::memset(seg->ballMask, 0, n);
  std::memset(seg->blockMask, 0, n);
  build_block_mask(seg);
  CS_ComputeIntegralData(seg->integral, seg->blockMask, w, h);
  mark_balls(seg, radius);

  const int64_t capacity = sty::label_capacity(w, h);
  Reset_NQ(seg->fifo);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t i = y * w + x;
      if (seg->ballMask[i] == 0 || seg->labels[i] != 0) continue;
      // A label must lie in 1 ... capacity; a negative count would give labels 0 and below.
      if (seg->regionCount < 0 || seg->regionCount >= capacity) return;
      flood_region(seg, x, y, ++seg->regionCount);
    }
  }
}
