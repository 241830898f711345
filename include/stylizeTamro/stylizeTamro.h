/* Umbrella header: the frame API and every exported processing function and table. */
#ifndef STY_STYLIZETAMRO_H_
#define STY_STYLIZETAMRO_H_

#include "stylizeTamro/color.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/export.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/status.h"
#include "stylizeTamro/stylize.h"
#include "stylizeTamro/types.h"

#endif /* STY_STYLIZETAMRO_H_ */
