// Painting of the reduced frame: every pixel in its region's (Y, V, U) triple.
#include <bit>
#include <cstring>

#include "base/workers.h"
#include "regions/label_memory.h"
#include "regions/paint.h"
#include "stylizeTamro/regions.h"

namespace {

// Columns painted together when a row pair's labels all agree there.
constexpr int32_t kSpan = 16;

// A span of kSpan columns of a row pair inside one region with a colour: every pixel and pair
// takes that colour. False, painting nothing, for any other span.
bool paint_uniform_span(const int32_t* top, const int32_t* bottom, uint32_t count,
                        const uint8_t* colors, uint8_t* painted_top, uint8_t* painted_bottom,
                        uint8_t* pairs) {
  const int32_t label = top[0];
  int32_t differ = 0;
  for (int32_t k = 0; k < kSpan; ++k) differ |= (top[k] ^ label) | (bottom[k] ^ label);
  const uint32_t entry = static_cast<uint32_t>(label) - 1;
  if (differ != 0 || entry >= count) return false;
  // Whole words of the repeated bytes, built in registers (V at the lower address).
  static_assert(std::endian::native == std::endian::little);
  const uint8_t* yvu = colors + 3 * entry;
  const uint64_t luma = yvu[0] * 0x0101010101010101ull;
  const uint64_t vu = (yvu[1] | static_cast<uint64_t>(yvu[2]) << 8) * 0x0001000100010001ull;
  for (int32_t k = 0; k < kSpan; k += 8) {
    std::memcpy(painted_top + k, &luma, 8);
    std::memcpy(painted_bottom + k, &luma, 8);
    std::memcpy(pairs + k, &vu, 8);
  }
  return true;
}

// Whole 2 x 2 blocks: each pixel's luma, and the pair of the block's bottom-right pixel, which is
// the last of the four to write it. A label without a colour shows the reduced frame instead.
void paint_blocks(const StylizationModel* style, const SegmentationModel* seg,
                  sty::Band pair_rows) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const auto count = static_cast<uint32_t>(seg->regionCount);
  const uint8_t* colors = seg->regionColor;
  for (int32_t y = 2 * pair_rows.first; y < 2 * pair_rows.last; y += 2) {
    const int32_t* top = seg->labels + y * w;
    const int32_t* bottom = top + w;
    const uint8_t* small_top = style->smallFrame + y * w;
    const uint8_t* small_bottom = small_top + w;
    const uint8_t* small_pairs = style->smallFrame + w * h + (y >> 1) * w;
    uint8_t* painted_top = style->paintedFrame + y * w;
    uint8_t* painted_bottom = painted_top + w;
    uint8_t* pairs = style->paintedFrame + w * h + (y >> 1) * w;
    // label - 1 < count as unsigned: 1 <= label <= count (count >= 0 when any label can qualify).
    const auto luma = [=](int32_t label, uint8_t fallback) {
      const uint32_t entry = static_cast<uint32_t>(label) - 1;
      return entry < count ? colors[3 * entry] : fallback;
    };
    const auto paint_block = [=](int32_t x) {
      const int32_t label = bottom[x + 1];
      const uint32_t entry = static_cast<uint32_t>(label) - 1;
      // Most blocks lie inside one region: one colour look-up for all four pixels.
      if (entry < count && top[x] == label && top[x + 1] == label && bottom[x] == label) {
        const uint8_t* yvu = colors + 3 * entry;
        painted_top[x] = painted_top[x + 1] = painted_bottom[x] = painted_bottom[x + 1] = yvu[0];
        pairs[x] = yvu[1];
        pairs[x + 1] = yvu[2];
        return;
      }
      painted_top[x] = luma(top[x], small_top[x]);
      painted_top[x + 1] = luma(top[x + 1], small_top[x + 1]);
      painted_bottom[x] = luma(bottom[x], small_bottom[x]);
      painted_bottom[x + 1] = luma(label, small_bottom[x + 1]);
      const uint8_t* vu = entry < count ? colors + 3 * entry + 1 : small_pairs + x;
      pairs[x] = vu[0];
      pairs[x + 1] = vu[1];
    };
    for (int32_t x = 0; x < w; x += kSpan) {
      const int32_t end = x + kSpan <= w ? x + kSpan : w;
      if (end - x == kSpan && paint_uniform_span(top + x, bottom + x, count, colors,
                                                 painted_top + x, painted_bottom + x, pairs + x)) {
        continue;
      }
      for (int32_t k = x; k < end; k += 2) paint_block(k);
    }
  }
}

// Whole 2 x 2 blocks and every label with a colour or none: painting goes by blocks.
bool paints_blocks(const StylizationModel* style, const SegmentationModel* seg) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  return w > 0 && h > 0 && w % 2 == 0 && h % 2 == 0 && seg->regionCount >= 0;
}

}  // namespace

namespace sty::regions {

void paint_part(const StylizationModel* style, const SegmentationModel* seg, int32_t part,
                int32_t parts) {
  if (paints_blocks(style, seg)) {
    paint_blocks(style, seg, band_of(style->smallHeight >> 1, parts, part));
  } else if (part == 0) {
    CS_LoadMeanColorData(style, seg);
  }
}

void remember_and_paint_part(StylizationModel* style, SegmentationModel* seg,
                             const int32_t* new_labels, bool paint, int32_t part, int32_t parts) {
  const auto remember = [&](Band rows) {
    if (new_labels) {
      relabel_and_remember_rows(style, seg, rows, new_labels);
    } else {
      remember_rows(style, seg, rows);
    }
  };
  // A part reads no label that another part writes: both steps take the same rows.
  if (paints_blocks(style, seg)) {
    const Band pair_rows = band_of(style->smallHeight >> 1, parts, part);
    remember({2 * pair_rows.first, 2 * pair_rows.last});
    if (paint) paint_blocks(style, seg, pair_rows);
  } else if (part == 0) {
    remember({0, style->smallHeight});
    if (paint) CS_LoadMeanColorData(style, seg);
  }
}

}  // namespace sty::regions

void CS_LoadMeanColorData(const StylizationModel* style, const SegmentationModel* seg) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  if (paints_blocks(style, seg)) {
    paint_blocks(style, seg, {0, h >> 1});
    return;
  }
  const int32_t count = seg->regionCount;
  const int32_t luma_bytes = w * h;
  const int32_t frame_bytes = (luma_bytes * 3) >> 1;  // the NV21 part, and the size of smallFrame
  const uint8_t* small = style->smallFrame;
  uint8_t* painted = style->paintedFrame;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t i = y * w + x;
      const int32_t label = seg->labels[i];
      // Each pixel of a 2 x 2 block writes the pair in turn: the bottom-right pixel's region wins.
      const int32_t pos = luma_bytes + 2 * ((x >> 1) + (y >> 1) * (w >> 1));
      if (label >= 1 && label <= count) {
        const uint8_t* yvu = seg->regionColor + 3 * (label - 1);
        painted[i] = yvu[0];
        painted[pos] = yvu[1];
        painted[pos + 1] = yvu[2];
      } else {
        // A label without a colour (no region was found at all, or a caller's stray label) shows
        // the reduced frame itself. With an odd size the pair may lie past smallFrame: keep it.
        painted[i] = small[i];
        if (pos + 1 < frame_bytes) {
          painted[pos] = small[pos];
          painted[pos + 1] = small[pos + 1];
        }
      }
    }
  }
}
