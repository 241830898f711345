// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/segment.h"

int32_t CS_DistanceLab([[maybe_unused]] int32_t L, [[maybe_unused]] int32_t a, [[maybe_unused]] int32_t b, [[maybe_unused]] const uint8_t* pixel) { return 0; }
void CS_GrowByColor([[maybe_unused]] SegmentationModel* seg, [[maybe_unused]] int32_t threshold) {}
void CS_GrowByColorFinal([[maybe_unused]] SegmentationModel* seg) {}
