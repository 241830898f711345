// Clearing the Lab statistics of many region records at once (the driver's first step).
#ifndef STY_SEGMENT_LAB_RECORDS_H_
#define STY_SEGMENT_LAB_RECORDS_H_

#include <cstddef>

#include "stylizeTamro/types.h"

namespace sty::segment {

// Sets labSum and pixelCount of records[0 ... count - 1] to 0, keeping colorSum. Records already
// clear are left unwritten: most are, and reading them costs less than rewriting them.
void clear_lab_sums(RegionColorModel* records, size_t count);

}  // namespace sty::segment

#endif  // STY_SEGMENT_LAB_RECORDS_H_
