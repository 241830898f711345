// Loading of the reduced frame into the segmentation: labels, colour and Lab images, edge mask.
#include "segment/frame_load.h"

#include <cstdlib>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"
#include "color/yuv_lab.h"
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

// Colour and Lab images in one pass over the rows. Frames without whole chroma pairs (odd width, a
// single row) take the exported conversions, one Lab row per call so that its rows stay packed.
// Frames that both loaders take row by row; others are loaded whole, in part 0.
bool loads_by_rows(const SegmentationModel* seg) {
  return seg->width >= 3 && seg->width % 2 == 0 && seg->height >= 3;
}

void load_color_and_lab(SegmentationModel* seg, const uint8_t* frame, sty::Band rows) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  const size_t row_bytes = static_cast<size_t>(w) * 3;
  if (w < 2 || w % 2 != 0 || h < 2) {
    CS_YUV2RGB(frame, seg->color, w, h);
    for (int32_t y = 0; y < h; ++y) {
      CS_RGB2Lab(seg->color + y * row_bytes, seg->lab + y * row_bytes, w, 1);
    }
    return;
  }
  const sty::color::YuvLabKernels& k = sty::color::yuv_lab_kernels();
  const uint8_t* chroma = frame + static_cast<size_t>(w) * h;
  const int32_t last_chroma_row = (h >> 1) - 1;
  for (int32_t y = rows.first; y < rows.last; ++y) {
    // A last odd row shares the last chroma row.
    const int32_t chroma_row = (y >> 1) < last_chroma_row ? (y >> 1) : last_chroma_row;
    k.nv21_to_color_lab_row(frame + static_cast<size_t>(y) * w,
                            chroma + static_cast<size_t>(chroma_row) * w,
                            seg->color + y * row_bytes, seg->lab + y * row_bytes, w);
  }
}

// The mask of a cleared plane: the horizontal term on the inner columns, the vertical term on the
// inner rows, their 8-bit sum where both apply, nothing on the corners.
void load_edge_mask(SegmentationModel* seg, const uint8_t* luma, sty::Band rows) {
  const int32_t w = seg->width;
  const int32_t h = seg->height;
  uint8_t* mask = seg->edgeMask;
  if (w < 3 || h < 3) {
    std::memset(mask, 0, sty::segment::plane_size(w, h));
    CS_EdgeDetect(luma, mask, w, h, kEdgeThreshold);
    return;
  }
  const sty::segment::FrameLoadKernels& k = sty::segment::frame_load_kernels();
  for (int32_t y = 0; y < h; y += h - 1) {  // first and last rows: horizontal term only
    if (y < rows.first || y >= rows.last) continue;
    const uint8_t* s = luma + static_cast<size_t>(y) * w;
    uint8_t* d = mask + static_cast<size_t>(y) * w;
    d[0] = d[w - 1] = 0;
    for (int32_t x = 1; x < w - 1; ++x) {
      d[x] = gradient(s[x - 1], s[x], s[x + 1]) > kEdgeThreshold ? 255 : 0;
    }
  }
  const int32_t inner_last = rows.last < h - 1 ? rows.last : h - 1;
  for (int32_t y = rows.first > 1 ? rows.first : 1; y < inner_last; ++y) {
    const uint8_t* s = luma + static_cast<size_t>(y) * w;
    uint8_t* d = mask + static_cast<size_t>(y) * w;
    k.edge_mask_row(s - w, s, s + w, d, w, kEdgeThreshold);
    d[0] = gradient(s[-w], s[0], s[w]) > kEdgeThreshold ? 255 : 0;
    d[w - 1] = gradient(s[-1], s[w - 1], s[2 * w - 1]) > kEdgeThreshold ? 255 : 0;
  }
}

void load_frame(SegmentationModel* seg, const uint8_t* frame) {
  std::memset(seg->labels, 0, sty::segment::plane_size(seg->width, seg->height) * sizeof(int32_t));
  sty::segment::load_frame_keeping_labels(seg, frame);
}

}  // namespace

namespace sty::segment {

void edge_mask_row_c(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* mask,
                     int32_t width, int32_t threshold) {
  for (int32_t x = 1; x < width - 1; ++x) {
    const auto across = static_cast<uint8_t>(std::abs(row[x - 1] - row[x + 1]));
    const auto along = static_cast<uint8_t>(std::abs(above[x] - below[x]));
    mask[x] = static_cast<uint8_t>(across + along) > threshold ? 255 : 0;
  }
}

void load_frame_keeping_labels(SegmentationModel* seg, const uint8_t* frame) {
  seg->regionCount = 0;
  load_frame_rows(seg, frame, 0, 1);
}

void load_frame_rows(SegmentationModel* seg, const uint8_t* frame, int32_t part, int32_t parts) {
  const bool by_rows = loads_by_rows(seg);
  if (!by_rows && part != 0) return;
  const Band rows = by_rows ? band_of(seg->height, parts, part) : Band{0, seg->height};
  load_color_and_lab(seg, frame, rows);
  load_edge_mask(seg, frame, rows);
}

void init_frame_load_kernels(FrameLoadKernels* k, uint32_t cpu_flags) {
  k->edge_mask_row = edge_mask_row_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_frame_load_kernels_sse2(k);
#endif
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_frame_load_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_frame_load_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_frame_load_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const FrameLoadKernels& frame_load_kernels() {
  return KernelTable<FrameLoadKernels, init_frame_load_kernels>::get();
}

}  // namespace sty::segment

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
