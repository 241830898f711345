// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/segment.h"

void CS_LoadOneFrame([[maybe_unused]] SegmentationModel* seg, [[maybe_unused]] const uint8_t* frame) {}
void CS_LoadOneFrame_Qcif([[maybe_unused]] SegmentationModel* seg, [[maybe_unused]] const uint8_t* frame) {}
void CS_SobelSmooth([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height) {}
void CS_EdgeDetect([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height, [[maybe_unused]] int32_t threshold) {}
