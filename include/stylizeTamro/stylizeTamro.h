/* Umbrella header of the host interface: the frame API, the context API, their status codes and
 * the version.
 * It declares no name without a Sty, sty_, STY_ or CS_ prefix other than the frame API's own, so a
 * host keeps every other name for itself; the stages and tables are in "stylizeTamro/stages.h". */
#ifndef STY_STYLIZETAMRO_H_
#define STY_STYLIZETAMRO_H_

#include "stylizeTamro/context.h"
#include "stylizeTamro/export.h"
#include "stylizeTamro/status.h"
#include "stylizeTamro/stylize.h"
#include "stylizeTamro/version.h"

#endif /* STY_STYLIZETAMRO_H_ */
