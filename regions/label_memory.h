// Row kernel of the frame-to-frame label memory: labels carried where the colour hardly changed.
#ifndef STY_REGIONS_LABEL_MEMORY_H_
#define STY_REGIONS_LABEL_MEMORY_H_

#include <cstdint>

#include "base/workers.h"

#include "segment/label_runs.h"
#include "stylizeTamro/regions.h"

namespace sty::regions {

// labels[i] = prev_labels[i] where the squared distance between the 3-byte pixels i of color and
// prev_color is at most 99, for i = 0 ... count - 1; other labels stay.
using CarryLabelsRowFn = void (*)(const uint8_t* color, const uint8_t* prev_color,
                                  const int32_t* prev_labels, int32_t* labels, int32_t count);

// As CarryLabelsRowFn, but labels that are not carried become 0: labels is only written, so it
// needs no clearing beforehand.
using CarryOrClearLabelsRowFn = void (*)(const uint8_t* color, const uint8_t* prev_color,
                                         const int32_t* prev_labels, int32_t* labels,
                                         int32_t count);

struct LabelMemoryKernels {
  CarryLabelsRowFn carry_labels_row;
  CarryOrClearLabelsRowFn carry_or_clear_labels_row;
};

void carry_labels_row_c(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                        int32_t* labels, int32_t count);
void carry_or_clear_labels_row_c(const uint8_t* color, const uint8_t* prev_color,
                                 const int32_t* prev_labels, int32_t* labels, int32_t count);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_label_memory_kernels(LabelMemoryKernels* k, uint32_t cpu_flags);
#if STY_HAVE_AVX2
void init_label_memory_kernels_avx2(LabelMemoryKernels* k);
#endif
#if STY_HAVE_NEON
void init_label_memory_kernels_neon(LabelMemoryKernels* k);
#endif
#if STY_HAVE_SIMD128
void init_label_memory_kernels_simd128(LabelMemoryKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const LabelMemoryKernels& label_memory_kernels();

// The pipeline's clear of seg->labels followed by CS_PropagationLabel, in one pass over the labels
// when a previous frame is stored: every label is then either carried or cleared.
void clear_and_propagate_labels(const StylizationModel* style, SegmentationModel* seg);

// clear_and_propagate_labels in parts: take_carried_region_count, then the parts, each carrying or
// clearing its band of the labels in any order or at once. Unless runs is null, each part also
// records the runs of the labels it leaves and their Lab bytes (seg->lab) into runs->band[part],
// for the segmentation's rebuild of the carried sums; runs->bands must be parts, at most
// segment::kMaxBands.
void take_carried_region_count(const StylizationModel* style, SegmentationModel* seg);
void clear_and_propagate_part(const StylizationModel* style, SegmentationModel* seg, int32_t part,
                              int32_t parts, segment::CarriedRuns* runs = nullptr);

// CS_DataPrepare in steps: remember_rows stores rows.first ... rows.last - 1 of the labels and
// colours as the previous frame's, bands of rows in any order or at once; finish_remembering then
// stores the count and counts the frame. relabel_and_remember_rows first gives the rows' labels
// their new numbers, new_labels[label], in seg too.
void remember_rows(StylizationModel* style, const SegmentationModel* seg, Band rows);
void relabel_and_remember_rows(StylizationModel* style, SegmentationModel* seg, Band rows,
                               const int32_t* new_labels);
void finish_remembering(StylizationModel* style, const SegmentationModel* seg);

}  // namespace sty::regions

#endif  // STY_REGIONS_LABEL_MEMORY_H_
