// Painting of the reduced frame: every pixel in its region's (Y, V, U) triple.
#include "stylizeTamro/regions.h"

namespace {

// Whole 2 x 2 blocks: each pixel's luma, and the pair of the block's bottom-right pixel, which is
// the last of the four to write it. A label without a colour shows the reduced frame instead.
void paint_blocks(const StylizationModel* style, const SegmentationModel* seg) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const auto count = static_cast<uint32_t>(seg->regionCount);
  const int32_t* labels = seg->labels;
  const uint8_t* colors = seg->regionColor;
  const uint8_t* small = style->smallFrame;
  uint8_t* painted = style->paintedFrame;
  uint8_t* chroma = painted + w * h;
  const uint8_t* small_chroma = small + w * h;
  // label - 1 < count as unsigned: 1 <= label <= count (count >= 0 when any label can qualify).
  const auto painted_luma = [&](int32_t i) {
    const uint32_t entry = static_cast<uint32_t>(labels[i]) - 1;
    return entry < count ? colors[3 * entry] : small[i];
  };
  for (int32_t y = 0; y < h; y += 2) {
    uint8_t* pair = chroma + (y >> 1) * w;
    const uint8_t* small_pair = small_chroma + (y >> 1) * w;
    for (int32_t x = 0; x < w; x += 2, pair += 2, small_pair += 2) {
      const int32_t top = y * w + x;
      const int32_t bottom = top + w;
      const uint32_t entry = static_cast<uint32_t>(labels[bottom + 1]) - 1;
      // Most blocks lie inside one region: one colour look-up for all four pixels.
      if (entry < count && labels[top] == labels[bottom + 1] && labels[top + 1] == labels[top] &&
          labels[bottom] == labels[top]) {
        const uint8_t* yvu = colors + 3 * entry;
        painted[top] = painted[top + 1] = painted[bottom] = painted[bottom + 1] = yvu[0];
        pair[0] = yvu[1];
        pair[1] = yvu[2];
        continue;
      }
      painted[top] = painted_luma(top);
      painted[top + 1] = painted_luma(top + 1);
      painted[bottom] = painted_luma(bottom);
      painted[bottom + 1] = painted_luma(bottom + 1);
      const uint8_t* vu = entry < count ? colors + 3 * entry + 1 : small_pair;
      pair[0] = vu[0];
      pair[1] = vu[1];
    }
  }
}

}  // namespace

void CS_LoadMeanColorData(const StylizationModel* style, const SegmentationModel* seg) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  if (w > 0 && h > 0 && w % 2 == 0 && h % 2 == 0 && seg->regionCount >= 0) {
    paint_blocks(style, seg);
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
