// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/color.h"

int32_t CS_YUV2RGB([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height) { return 0; }
void CS_RGB2YUV([[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t width, [[maybe_unused]] int32_t height) {}
