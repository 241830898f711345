// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/resample.h"

void CS_ResizeYUVdata([[maybe_unused]] const uint8_t* src, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t shift) {}
void CS_AverageYdata([[maybe_unused]] const uint8_t* src, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t shift) {}
void CS_AverageUVdata([[maybe_unused]] const uint8_t* src, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t shift) {}
