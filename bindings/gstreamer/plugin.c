/* The stylizetamro plugin: one element, stylizetamro. */
#include "gststylizetamro.h"

/* A FALSE from the registration makes GStreamer reject the plugin. */
static gboolean plugin_init(GstPlugin* plugin) {
  return GST_ELEMENT_REGISTER(stylizetamro, plugin);
}

/* The unquoted name also forms the exported symbols GStreamer looks up from the plugin's file
   name. */
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, stylizetamro,
                  "Cartoon stylization of video through libstylizeTamro", plugin_init,
                  STY_PLUGIN_VERSION, "Proprietary", PACKAGE, STY_PLUGIN_ORIGIN)
