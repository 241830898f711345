// Row kernel of the frame-to-frame label memory: labels carried where the colour hardly changed.
#ifndef STY_REGIONS_LABEL_MEMORY_H_
#define STY_REGIONS_LABEL_MEMORY_H_

#include <cstdint>

#include "stylizeTamro/regions.h"

namespace sty::regions {

// labels[i] = prev_labels[i] where the squared distance between the 3-byte pixels i of color and
// prev_color is at most 99, for i = 0 ... count - 1; other labels stay.
using CarryLabelsRowFn = void (*)(const uint8_t* color, const uint8_t* prev_color,
                                  const int32_t* prev_labels, int32_t* labels, int32_t count);

void carry_labels_row_c(const uint8_t* color, const uint8_t* prev_color, const int32_t* prev_labels,
                        int32_t* labels, int32_t count);
#if defined(__x86_64__)
void carry_labels_row_avx2(const uint8_t* color, const uint8_t* prev_color,
                           const int32_t* prev_labels, int32_t* labels, int32_t count);
#endif
#if defined(__ARM_NEON)
void carry_labels_row_neon(const uint8_t* color, const uint8_t* prev_color,
                           const int32_t* prev_labels, int32_t* labels, int32_t count);
#endif

// As CarryLabelsRowFn, but labels that are not carried become 0: labels is only written, so it
// needs no clearing beforehand.
void carry_or_clear_labels_row_c(const uint8_t* color, const uint8_t* prev_color,
                                 const int32_t* prev_labels, int32_t* labels, int32_t count);
#if defined(__x86_64__)
void carry_or_clear_labels_row_avx2(const uint8_t* color, const uint8_t* prev_color,
                                    const int32_t* prev_labels, int32_t* labels, int32_t count);
#endif
#if defined(__ARM_NEON)
void carry_or_clear_labels_row_neon(const uint8_t* color, const uint8_t* prev_color,
                                    const int32_t* prev_labels, int32_t* labels, int32_t count);
#endif

// The reference kernels, or the best variants that cpu_flags allows (0: reference only).
CarryLabelsRowFn carry_labels_kernel(uint32_t cpu_flags);
CarryLabelsRowFn carry_or_clear_labels_kernel(uint32_t cpu_flags);

// The pipeline's clear of seg->labels followed by CS_PropagationLabel, in one pass over the labels
// when a previous frame is stored: every label is then either carried or cleared.
void clear_and_propagate_labels(const StylizationModel* style, SegmentationModel* seg);

}  // namespace sty::regions

#endif  // STY_REGIONS_LABEL_MEMORY_H_
