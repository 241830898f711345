// Loading of the reduced frame into the segmentation: labels, colour and Lab images, edge mask.
#include <cstdlib>
#include <cstring>

#include "segment/plane.h"
#include "stylizeTamro/color.h"
#include "stylizeTamro/segment.h"

const int32_t SobelArray[3] = {1, 0, -1};

namespace {

constexpr int32_t kEdgeThreshold = 10;

// |k0 * before + k1 * centre + k2 * after| with the current weights of SobelArray.
int32_t gradient(int32_t before, int32_t centre, int32_t after) {
  return std::abs(SobelArray[0] * before + SobelArray[1] * centre + SobelArray[2] * after);
}

void load_frame(SegmentationModel* seg, const uint8_t* frame) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t n = sty::segment::plane_size(w, h);
  seg->regionCount = 0;
  std::memset(seg->labels, 0, n * sizeof(int32_t));
  CS_YUV2RGB(frame, seg->color, w, h);
  // One row per call: a single-row conversion has no row padding, so the Lab image stays packed
  // (3 * w bytes a row) even for widths that are not a multiple of 4.
  for (int32_t y = 0; y < h; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    CS_RGB2Lab(seg->color + row, seg->lab + row, w, 1);
  }
  std::memset(seg->edgeMask, 0, n);
  CS_EdgeDetect(frame, seg->edgeMask, w, h, kEdgeThreshold);
}

}  // namespace

void CS_LoadOneFrame(SegmentationModel* seg, const uint8_t* frame) { load_frame(seg, frame); }

void CS_LoadOneFrame_Qcif(SegmentationModel* seg, const uint8_t* frame) { load_frame(seg, frame); }

void CS_SobelSmooth(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (height > 0 && width > 2) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = src + static_cast<size_t>(y) * width;
      uint8_t* d = dst + static_cast<size_t>(y) * width;
      for (int32_t x = 1; x < width - 1; ++x) {
        d[x] = static_cast<uint8_t>(gradient(s[x - 1], s[x], s[x + 1]));
      }
    }
  }
  // The vertical term is added to the byte as it stands and wraps modulo 256: a strong gradient in
  // both directions can come out small.
  if (width > 0 && height > 2) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t y = 1; y < height - 1; ++y) {
        const size_t i = static_cast<size_t>(y) * width + x;
        const int32_t v = gradient(src[i - width], src[i], src[i + width]);
        dst[i] = static_cast<uint8_t>(dst[i] + v);
      }
    }
  }
}

void CS_EdgeDetect(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                   int32_t threshold) {
  CS_SobelSmooth(src, dst, width, height);
  const size_t n = sty::segment::plane_size(width, height);
  for (size_t i = 0; i < n; ++i) dst[i] = dst[i] > threshold ? 255 : 0;
}
