/* Everything the library exports besides the frame and context APIs: the records, their creation
 * and release, every processing stage and every constant table, under the names of their own
 * (dx, create_PQ, CS_GrowByColor ...). A host that includes this header cannot use those names for
 * anything else. */
#ifndef STY_STAGES_H_
#define STY_STAGES_H_

#include "stylizeTamro/color.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/neighbours.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/types.h"

#endif /* STY_STAGES_H_ */
