// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/regions.h"

int32_t CS_DistanceRGB([[maybe_unused]] const uint8_t* a, [[maybe_unused]] const uint8_t* b) { return 0; }
void CS_PropagationLabel([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] SegmentationModel* seg) {}
void CS_DataPrepare([[maybe_unused]] StylizationModel* style, [[maybe_unused]] const SegmentationModel* seg) {}
