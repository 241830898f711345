/* The library's version: what a host was compiled against (the macros) and what it runs with
 * (sty_version). The minor number grows with every addition to the interface, the major number
 * with a change that breaks existing hosts; the build takes its version from this file. */
#ifndef STY_VERSION_H_
#define STY_VERSION_H_

#include <stdint.h>

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

#define STY_VERSION_MAJOR 1
#define STY_VERSION_MINOR 1
#define STY_VERSION_PATCH 0
#define STY_VERSION ((STY_VERSION_MAJOR << 16) | (STY_VERSION_MINOR << 8) | STY_VERSION_PATCH)

/* The STY_VERSION of the library loaded at run time, which may be older or newer than the header
 * the host was compiled with: sty_version() >= STY_VERSION says the library has all the host knows.
 */
STY_API uint32_t sty_version(void);

STY_EXTERN_C_END

#endif /* STY_VERSION_H_ */
