// Frame-to-frame label memory: labels carried over where the colour has hardly changed.
#include "regions/label_memory.h"

#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"
#include "segment/plane.h"
#include "stylizeTamro/regions.h"

namespace {

// Largest squared colour distance at which a pixel keeps its previous label.
constexpr int32_t kCarryOverDistance = 99;

bool carries(const uint8_t* color, const uint8_t* prev_color) {
  const int32_t d0 = color[0] - prev_color[0];
  const int32_t d1 = color[1] - prev_color[1];
  const int32_t d2 = color[2] - prev_color[2];
  return d0 * d0 + d1 * d1 + d2 * d2 <= kCarryOverDistance;
}

}  // namespace

namespace sty::regions {

void carry_labels_row_c(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                        int32_t* labels, int32_t count) {
  for (int32_t i = 0; i < count; ++i, color += 3, prev_color += 3) {
    if (carries(color, prev_color)) labels[i] = prev_labels[i];
  }
}

void carry_or_clear_labels_row_c(const uint8_t* color, const uint8_t* prev_color,
                                 const int32_t* prev_labels, int32_t* labels, int32_t count) {
  for (int32_t i = 0; i < count; ++i, color += 3, prev_color += 3) {
    labels[i] = carries(color, prev_color) ? prev_labels[i] : 0;
  }
}

void init_label_memory_kernels(LabelMemoryKernels* k, uint32_t cpu_flags) {
  k->carry_labels_row = carry_labels_row_c;
  k->carry_or_clear_labels_row = carry_or_clear_labels_row_c;
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_label_memory_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_label_memory_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_label_memory_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const LabelMemoryKernels& label_memory_kernels() {
  return KernelTable<LabelMemoryKernels, init_label_memory_kernels>::get();
}

void clear_and_propagate_labels(const StylizationModel* style, SegmentationModel* seg) {
  take_carried_region_count(style, seg);
  clear_and_propagate_part(style, seg, 0, 1);
}

void take_carried_region_count(const StylizationModel* style, SegmentationModel* seg) {
  // New regions are numbered above every carried label, even those carried to no pixel.
  if (style->frameCount != 0) seg->regionCount = style->prevRegionCount;
}

void clear_and_propagate_part(const StylizationModel* style, SegmentationModel* seg, int32_t part,
                              int32_t parts) {
  const size_t plane = sty::segment::plane_size(seg->width, seg->height);
  const int32_t n = style->smallWidth * style->smallHeight;
  if (style->frameCount == 0 || n <= 0 || static_cast<size_t>(n) != plane) {
    if (part != 0) return;
    std::memset(seg->labels, 0, plane * sizeof(int32_t));
    CS_PropagationLabel(style, seg);
    return;
  }
  const Band rows = band_of(seg->height, parts, part);
  const size_t first = static_cast<size_t>(rows.first) * static_cast<size_t>(seg->width);
  label_memory_kernels().carry_or_clear_labels_row(
      seg->color + 3 * first, style->prevColor + 3 * first, style->prevLabels + first,
      seg->labels + first, (rows.last - rows.first) * seg->width);
}

void remember_frame_part(StylizationModel* style, const SegmentationModel* seg, int32_t part,
                         int32_t parts) {
  const int32_t n = style->smallWidth * style->smallHeight;
  if (n <= 0) return;
  const Band pixels = band_of(n, parts, part);
  const size_t first = static_cast<size_t>(pixels.first);
  const size_t count = static_cast<size_t>(pixels.last - pixels.first);
  std::memcpy(style->prevLabels + first, seg->labels + first, count * sizeof(int32_t));
  std::memcpy(style->prevColor + 3 * first, seg->color + 3 * first, count * 3);
}

void finish_remembering(StylizationModel* style, const SegmentationModel* seg) {
  style->prevRegionCount = seg->regionCount;
  ++style->frameCount;  // unsigned: wraps to 0 after 2^32 frames, which reads as a first frame
}

}  // namespace sty::regions

int32_t CS_DistanceRGB(const uint8_t* a, const uint8_t* b) {
  const int32_t d0 = a[0] - b[0];
  const int32_t d1 = a[1] - b[1];
  const int32_t d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

void CS_PropagationLabel(const StylizationModel* style, SegmentationModel* seg) {
  // frameCount 0: nothing is stored yet (first frame, or the counter wrapped).
  if (style->frameCount == 0) return;
  // New regions are numbered above every carried label, even those carried to no pixel.
  seg->regionCount = style->prevRegionCount;
  const int32_t n = style->smallWidth * style->smallHeight;
  if (n > 0) {
    sty::regions::label_memory_kernels().carry_labels_row(seg->color, style->prevColor,
                                                          style->prevLabels, seg->labels, n);
  }
}

void CS_DataPrepare(StylizationModel* style, const SegmentationModel* seg) {
  sty::regions::remember_frame_part(style, seg, 0, 1);
  sty::regions::finish_remembering(style, seg);
}
