/* The 4-neighbour offsets, as exported tables. */
#ifndef STY_NEIGHBOURS_H_
#define STY_NEIGHBOURS_H_

#include <stdint.h>

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

/* 4-neighbour offsets in the order every neighbour scan uses: right, down, left, up. */
extern STY_API const int32_t dx[4];
extern STY_API const int32_t dy[4];

STY_EXTERN_C_END

#endif /* STY_NEIGHBOURS_H_ */
