// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/segment.h"

void CS_ComputeIntegralData([[maybe_unused]] uint32_t* table, [[maybe_unused]] const uint8_t* mask, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height) {}
void CS_SegmentFillball([[maybe_unused]] SegmentationModel* seg, [[maybe_unused]] int32_t radius) {}
