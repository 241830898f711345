// The version of the library itself, whatever header its host was compiled with.
#include "stylizeTamro/version.h"

uint32_t sty_version() { return STY_VERSION; }
