// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/edges.h"

void CS_ComputeEdgeMapArray([[maybe_unused]] StylizationModel* style, [[maybe_unused]] int32_t threshold) {}
