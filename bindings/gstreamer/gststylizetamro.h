/* The stylizetamro element: an in-place video filter that turns YUV 4:2:0 or RGB video into a
 * cartoon. */
#ifndef GST_STYLIZE_TAMRO_H_
#define GST_STYLIZE_TAMRO_H_

#include <gst/gst.h>
#include <gst/video/gstvideofilter.h>

#include "stylizeTamro/context.h"

G_BEGIN_DECLS

#define GST_TYPE_STYLIZE_TAMRO (gst_stylize_tamro_get_type())
G_DECLARE_FINAL_TYPE(GstStylizeTamro, gst_stylize_tamro, GST, STYLIZE_TAMRO, GstVideoFilter)

struct _GstStylizeTamro {
  GstVideoFilter parent;

  /* Properties, under the object lock. */
  gint style;
  gboolean steady;
  gint threads;
  gboolean refine;

  /* Streaming state, touched only from set_info, the streaming thread and stop. */
  StyContext* context; /* of the caps' size */
  guint8* work;        /* a packed I420 frame of the caps' size, for frames whose chroma planes
                          differ in stride; NULL until one comes */
};

GST_ELEMENT_REGISTER_DECLARE(stylizetamro);

G_END_DECLS

#endif /* GST_STYLIZE_TAMRO_H_ */
