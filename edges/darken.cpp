// Adaptive edge darkening: the output luma weighted by the curve at the input's edge strengths.
#include "edges/darken.h"

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "stylizeTamro/edges.h"

// 256 / i without a division per frame; entry 1 is 255 so that a strength of 1 stays a byte index.
// clang-format off
const uint8_t MAX_DIST_Table[256] = {
      1, 255, 128,  85,  64,  51,  42,  36,  32,  28,  25,  23,  21,  19,  18,  17,
     16,  15,  14,  13,  12,  12,  11,  11,  10,  10,   9,   9,   9,   8,   8,   8,
      8,   7,   7,   7,   7,   6,   6,   6,   6,   6,   6,   5,   5,   5,   5,   5,
      5,   5,   5,   5,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,
      4,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,   3,
      3,   3,   3,   3,   3,   3,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,
      2,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
};
// clang-format on

// The weights sum to 255 and results shift by 8: every pass darkens slightly (flat 255 gives 254).
const int32_t Gaussion_Tem[3] = {72, 111, 72};

namespace sty::edges {

void smooth_row_c(const uint8_t* src, uint8_t* dst, int32_t width) {
  for (int32_t x = 1; x <= width - 2; ++x) dst[x] = smooth3(src[x - 1], src[x], src[x + 1]);
}

void smooth_columns_c(const uint8_t* upper, uint8_t* row, const uint8_t* lower, int32_t width) {
  for (int32_t x = 1; x <= width - 2; ++x) row[x] = smooth3(upper[x], row[x], lower[x]);
}

uint8_t strength_row_c(const uint8_t* upper, const uint8_t* row, const uint8_t* lower,
                       uint8_t* strength, int32_t width) {
  uint8_t strongest = 0;
  for (int32_t x = 0; x < width; ++x) {
    uint8_t drop = 0;
    if (x >= 2 && x <= width - 3) {
      drop = drop_to_neighbours(row[x], upper[x], lower[x], row[x - 1], row[x + 1]);
    }
    strength[x] = drop;
    if (drop > strongest) strongest = drop;
  }
  return strongest;
}

void darken_row_c(uint8_t* out, const uint8_t* strength, const uint8_t* weight,
                  uint8_t /*strongest*/, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    out[x] = static_cast<uint8_t>((out[x] * weight[strength[x]]) >> 8);
  }
}

void init_edge_kernels(EdgeKernels* k, uint32_t cpu_flags) {
  k->smooth_row = smooth_row_c;
  k->smooth_columns = smooth_columns_c;
  k->strength_row = strength_row_c;
  k->darken_row = darken_row_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_edge_kernels_sse2(k);
#endif
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_edge_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_edge_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_edge_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const EdgeKernels& edge_kernels() { return KernelTable<EdgeKernels, init_edge_kernels>::get(); }

uint8_t smooth_and_measure(const EdgeKernels& k, const uint8_t* src, ptrdiff_t src_stride,
                           uint8_t* smooth, uint8_t* strength, int32_t width, int32_t height) {
  const int32_t w = width;
  const int32_t h = height;
  const auto row = [w](auto* plane, int32_t y) { return plane + static_cast<ptrdiff_t>(y) * w; };
  const auto src_row = [src, src_stride](int32_t y) { return src + y * src_stride; };
  uint8_t strongest = 0;
  k.smooth_row(src, smooth, w);
  k.smooth_row(src_row(1), row(smooth, 1), w);
  // Row y is final once the vertical pass has seen it: its upper tap is the final row y - 1, its
  // lower tap the horizontal result of row y + 1. Strength row y - 1 then has all three rows.
  for (int32_t y = 1; y <= h - 2; ++y) {
    k.smooth_row(src_row(y + 1), row(smooth, y + 1), w);
    uint8_t* d = row(smooth, y);
    k.smooth_columns(row(smooth, y - 1), d, row(smooth, y + 1), w);
    d[0] = d[1];
    d[w - 1] = d[w - 2];
    if (strength && y >= 3) {
      const uint8_t s =
          k.strength_row(row(smooth, y - 2), row(smooth, y - 1), d, row(strength, y - 1), w);
      if (s > strongest) strongest = s;
    }
  }
  std::memcpy(smooth, row(smooth, 1), static_cast<size_t>(w));
  std::memcpy(row(smooth, h - 1), row(smooth, h - 2), static_cast<size_t>(w));
  if (strength) {
    const int32_t edge_rows = h < 4 ? h : 2;  // top rows without strengths; the same at the bottom
    std::memset(strength, 0, static_cast<size_t>(edge_rows) * w);
    std::memset(row(strength, h - edge_rows), 0, static_cast<size_t>(edge_rows) * w);
  }
  return strongest;
}

void edge_weights(const uint8_t* curve, uint8_t strongest, uint8_t weight[256]) {
  // Scales the strongest edge to about 256 (129 ... 256); a strength of exactly 256 uses entry 255.
  const int32_t scale = MAX_DIST_Table[strongest];
  for (int32_t s = 0; s < 256; ++s) {
    const int32_t index = s * scale;
    weight[s] = curve[index < 255 ? index : 255];
  }
}

void darken_luma(const StylizationModel* style, const uint8_t* luma, ptrdiff_t luma_stride,
                 uint8_t* out) {
  const uint8_t strongest = measure_edges(style, luma, luma_stride);
  uint8_t weight[256];
  edge_weights(style->edgeMapArray, strongest, weight);
  for (int32_t y = 0; y < style->height; ++y) {
    darken_row(style, weight, strongest, y, out + static_cast<ptrdiff_t>(y) * style->width);
  }
}

uint8_t measure_edges(const StylizationModel* style, const uint8_t* luma, ptrdiff_t luma_stride) {
  const EdgeKernels& k = edge_kernels();
  return smooth_and_measure(k, luma, luma_stride, style->smoothLuma, style->edgeStrength,
                            style->width, style->height);
}

void darken_row(const StylizationModel* style, const uint8_t weight[256], uint8_t strongest,
                int32_t y, uint8_t* row) {
  const int32_t w = style->width;
  edge_kernels().darken_row(row, style->edgeStrength + static_cast<ptrdiff_t>(y) * w, weight,
                            strongest, w);
}

}  // namespace sty::edges

void CS_GaussianSmooth(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (width < 3 || height < 3) return;
  sty::edges::smooth_and_measure(sty::edges::edge_kernels(), src, width, dst, nullptr, width,
                                 height);
}

void CS_AdapativeEdge(const StylizationModel* style, const uint8_t* frame, uint8_t* out) {
  if (style->width < 3 || style->height < 3) return;
  sty::edges::darken_luma(style, frame, style->width, out);
}
