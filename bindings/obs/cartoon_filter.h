/* The "Cartoon" filter of OBS Studio: an async video filter that stylizes each frame of a webcam or
 * media source in place, in the frame's own planes and strides. */
#ifndef STY_OBS_CARTOON_FILTER_H_
#define STY_OBS_CARTOON_FILTER_H_

#include <obs-module.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The source type the module registers with obs_register_source. */
extern struct obs_source_info sty_cartoon_filter;

#ifdef __cplusplus
}
#endif

#endif /* STY_OBS_CARTOON_FILTER_H_ */
