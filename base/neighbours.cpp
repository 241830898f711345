// The 4-neighbour offsets. Their order decides ties in region growing, so it is part of the output.
#include "stylizeTamro/neighbours.h"

const int32_t dx[4] = {1, 0, -1, 0};
const int32_t dy[4] = {0, 1, 0, -1};
