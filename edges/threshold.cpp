// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/edges.h"

int32_t CS_ComputeStylizationThershold([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* frame) { return 0; }
