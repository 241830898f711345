// Painting of the reduced frame: every pixel in its region's (Y, V, U) triple.
#include "stylizeTamro/regions.h"

void CS_LoadMeanColorData(const StylizationModel* style, const SegmentationModel* seg) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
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
