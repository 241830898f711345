// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/resample.h"

void CS_LoadStylizationModeldata([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* frame) {}
void CS_LoadStylizationModeldata_Qcif([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* frame) {}
void CS_ShrinkData([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t step) {}
void CS_ShrinkData_Qcif([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst, [[maybe_unused]] int32_t step) {}
