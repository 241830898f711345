// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/regions.h"

void CS_LoadMeanColorData([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const SegmentationModel* seg) {}
