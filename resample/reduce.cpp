// Point-sampling reduction of the working frame into the model's smallFrame.
#include "resample/reduce.h"

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"
#include "stylizeTamro/resample.h"

namespace sty::resample {

void shrink_row_c(const uint8_t* src, uint8_t* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[2 * i];
}

void shrink_pairs_row_c(const uint8_t* src, uint8_t* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    dst[2 * i] = src[4 * i];
    dst[2 * i + 1] = src[4 * i + 1];
  }
}

void init_reduce_kernels(ReduceKernels* k, uint32_t cpu_flags) {
  k->shrink_row = shrink_row_c;
  k->shrink_pairs_row = shrink_pairs_row_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_reduce_kernels_sse2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_reduce_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_reduce_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const ReduceKernels& reduce_kernels() {
  return KernelTable<ReduceKernels, init_reduce_kernels>::get();
}

void reduce_frame(const StylizationModel* style, const YuvPlanes& frame, int32_t part,
                  int32_t parts) {
  const ReduceKernels& k = reduce_kernels();
  const int32_t small_width = style->smallWidth;
  const int32_t small_height = style->smallHeight;
  const Band luma = band_of(small_height, parts, part);
  uint8_t* dst = style->smallFrame + static_cast<ptrdiff_t>(luma.first) * small_width;
  for (int32_t j = luma.first; j < luma.last; ++j, dst += small_width) {
    k.shrink_row(frame.y_row(2 * j), dst, small_width);
  }
  const int32_t pairs = small_width >> 1;
  const Band chroma = band_of(small_height >> 1, parts, part);
  dst = style->smallFrame + static_cast<ptrdiff_t>(small_height) * small_width +
        static_cast<ptrdiff_t>(chroma.first) * 2 * pairs;
  for (int32_t j = chroma.first; j < chroma.last; ++j, dst += 2 * pairs) {
    if (frame.vu_interleaved()) {
      k.shrink_pairs_row(frame.v_row(2 * j), dst, pairs);
      continue;
    }
    const uint8_t* v = frame.v_row(2 * j);
    const uint8_t* u = frame.u_row(2 * j);
    const ptrdiff_t step = 2 * frame.uv_pixel_stride;
    for (int32_t i = 0; i < pairs; ++i) {
      dst[2 * i] = v[i * step];
      dst[2 * i + 1] = u[i * step];
    }
  }
}

}  // namespace sty::resample

namespace {

// True when the column table takes every other column, as the model builds it for scaleShift 1.
bool takes_even_columns(const int32_t* x_index, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (x_index[i] != 2 * i) return false;
  }
  return true;
}

// Copies sample (xIndex[i], yIndex[j]) of the full plane to (i, j) of the reduced one, step bytes
// per sample (none for step < 1). The chroma plane, half as large each way, shares the index
// tables and stays inside the frame: (((w >> s) >> 1) - 1) << s < (w >> 1) for every w and s.
void shrink_plane(const StylizationModel* style, const uint8_t* src, uint8_t* dst, int32_t step) {
  if (step < 1) return;
  int32_t full_width = style->width;
  int32_t small_width = style->smallWidth;
  int32_t small_height = style->smallHeight;
  if (step == 2) {
    full_width >>= 1;
    small_width >>= 1;
    small_height >>= 1;
  }
  if (step <= 2 && takes_even_columns(style->xIndex, small_width)) {
    const sty::resample::ReduceKernels& k = sty::resample::reduce_kernels();
    const auto shrink_row = step == 1 ? k.shrink_row : k.shrink_pairs_row;
    for (int32_t j = 0; j < small_height; ++j) {
      const ptrdiff_t src_row = static_cast<ptrdiff_t>(style->yIndex[j]) * full_width * step;
      shrink_row(src + src_row, dst + static_cast<ptrdiff_t>(j) * small_width * step, small_width);
    }
    return;
  }
  for (int32_t j = 0; j < small_height; ++j) {
    const ptrdiff_t src_row = static_cast<ptrdiff_t>(style->yIndex[j]) * full_width;
    uint8_t* out = dst + static_cast<ptrdiff_t>(j) * small_width * step;
    for (int32_t i = 0; i < small_width; ++i, out += step) {
      std::memcpy(out, src + (src_row + style->xIndex[i]) * step, static_cast<size_t>(step));
    }
  }
}

void load_reduced_frame(const StylizationModel* style, const uint8_t* frame,
                        void (*shrink)(const StylizationModel*, const uint8_t*, uint8_t*,
                                       int32_t)) {
  if (style->smallWidth < 1 || style->smallHeight < 1) return;
  const int32_t full_size = style->width * style->height;
  if (style->scaleShift == 0) {
    std::memcpy(style->smallFrame, frame, static_cast<size_t>((full_size * 3) >> 1));
    return;
  }
  shrink(style, frame, style->smallFrame, 1);
  shrink(style, frame + full_size, style->smallFrame + style->smallWidth * style->smallHeight, 2);
}

}  // namespace

void CS_LoadStylizationModeldata(const StylizationModel* style, const uint8_t* frame) {
  load_reduced_frame(style, frame, CS_ShrinkData);
}

void CS_LoadStylizationModeldata_Qcif(const StylizationModel* style, const uint8_t* frame) {
  load_reduced_frame(style, frame, CS_ShrinkData_Qcif);
}

void CS_ShrinkData(const StylizationModel* style, const uint8_t* src, uint8_t* dst, int32_t step) {
  shrink_plane(style, src, dst, step);
}

void CS_ShrinkData_Qcif(const StylizationModel* style, const uint8_t* src, uint8_t* dst,
                        int32_t step) {
  shrink_plane(style, src, dst, step);
}
