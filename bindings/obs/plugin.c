/* The OBS Studio module stylizetamro-obs: one filter, Cartoon, over libstylizeTamro. */
#include <obs-module.h>

#include "cartoon_filter.h"

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("stylizetamro-obs", "en-US")

MODULE_EXPORT const char* obs_module_description(void) {
  return "Cartoon-like video through libstylizeTamro";
}

bool obs_module_load(void) {
  obs_register_source(&sty_cartoon_filter);
  return true;
}
