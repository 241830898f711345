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

// The pixels of rows of the reduced frame; none on sizes that are not positive.
struct RowSpan {
  size_t first, count;
};

RowSpan row_span(const StylizationModel* style, sty::Band rows) {
  const int32_t w = style->smallWidth;
  if (w <= 0 || rows.last <= rows.first) return {0, 0};
  return {static_cast<size_t>(rows.first) * static_cast<size_t>(w),
          static_cast<size_t>(rows.last - rows.first) * static_cast<size_t>(w)};
}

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
                              int32_t parts, segment::CarriedRuns* runs) {
  const size_t plane = sty::segment::plane_size(seg->width, seg->height);
  const int32_t n = style->smallWidth * style->smallHeight;
  const int32_t w = seg->width;
  const Band rows = band_of(seg->height, parts, part);
  const int64_t first = int64_t{rows.first} * w;
  const int64_t end = int64_t{rows.last} * w;
  segment::BandRuns* recorded = runs ? &runs->band[part] : nullptr;
  if (recorded) *recorded = segment::band_runs(seg, first, end);
  if (style->frameCount == 0 || n <= 0 || static_cast<size_t>(n) != plane) {
    // Nothing is recorded: the part that clears and propagates the whole frame does not know when
    // the others' rows are final.
    if (recorded) recorded->resume = first;
    if (part != 0) return;
    std::memset(seg->labels, 0, plane * sizeof(int32_t));
    CS_PropagationLabel(style, seg);
    return;
  }
  // A row at a time, so that its runs are recorded while it is in cache.
  const CarryOrClearLabelsRowFn carry = label_memory_kernels().carry_or_clear_labels_row;
  bool recording = recorded != nullptr;
  for (int64_t i = first; i < end; i += w) {
    carry(seg->color + 3 * i, style->prevColor + 3 * i, style->prevLabels + i, seg->labels + i, w);
    if (recording) recording = segment::record_runs(seg->labels, seg->lab, i, i + w, recorded);
  }
}

void remember_rows(StylizationModel* style, const SegmentationModel* seg, Band rows) {
  const RowSpan span = row_span(style, rows);
  std::memcpy(style->prevLabels + span.first, seg->labels + span.first,
              span.count * sizeof(int32_t));
  std::memcpy(style->prevColor + 3 * span.first, seg->color + 3 * span.first, span.count * 3);
}

void relabel_and_remember_rows(StylizationModel* style, SegmentationModel* seg, Band rows,
                               const int32_t* new_labels) {
  const RowSpan span = row_span(style, rows);
  int32_t* labels = seg->labels + span.first;
  for (size_t i = 0; i < span.count; ++i) labels[i] = new_labels[labels[i]];
  // Stores of the copy's own, which write the cold previous frame without reading it first.
  remember_rows(style, seg, rows);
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
  sty::regions::remember_rows(style, seg, {0, style->smallHeight});
  sty::regions::finish_remembering(style, seg);
}
