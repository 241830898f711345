// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/edges.h"

void CS_GaussianSmooth([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height) {}
void CS_AdapativeEdge([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* frame, [[maybe_unused]] uint8_t* out) {}
