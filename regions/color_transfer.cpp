// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/regions.h"

void CS_TransferColor([[maybe_unused]] SegmentationModel* seg, [[maybe_unused]] int32_t style) {}
