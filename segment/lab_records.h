// Clearing the Lab statistics of many region records at once (the driver's first step).
#ifndef STY_SEGMENT_LAB_RECORDS_H_
#define STY_SEGMENT_LAB_RECORDS_H_

#include <cstddef>

#include "segment/label_capacity.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// Sets labSum and pixelCount of records[0 ... count - 1] to 0, keeping colorSum. Records already
// clear are left unwritten: most are, and reading them costs less than rewriting them.
void clear_lab_sums(RegionColorModel* records, size_t count);

// Room for label in regions and reindexTable: true when it is there already, or when the arrays
// may grow and did (to twice their reach or more, at most label_capacity; the new entries are 0).
// False otherwise, with *out_of_memory telling a growth that failed from the limit.
bool room_for_label(SegmentationModel* seg, LabelRoom* room, int64_t label, bool* out_of_memory);

}  // namespace sty::segment

#endif  // STY_SEGMENT_LAB_RECORDS_H_
