// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/resample.h"

void CS_MagnifyData([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] uint8_t* out) {}
void CS_MagnifyData_Qcif([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] uint8_t* out) {}
void CS_EnlargeOnechannel([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst) {}
void CS_EnlargeVUchannel([[maybe_unused]] const StylizationModel* style, [[maybe_unused]] const uint8_t* src, [[maybe_unused]] uint8_t* dst) {}
