/* The stylizetamro element over the context API: every element owns one context of the caps'
 * size, and a frame goes to the library as the planes GStreamer mapped, at their strides, in place:
 * YUV 4:2:0 planes to sty_process, packed RGB to sty_process_rgb. Only a frame whose two chroma
 * planes differ in stride, which one image description cannot hold, goes through a packed copy. */
#include "gststylizetamro.h"

#include <gst/video/video.h>

#include "stylizeTamro/status.h"

GST_DEBUG_CATEGORY_STATIC(gst_stylize_tamro_debug);
#define GST_CAT_DEFAULT gst_stylize_tamro_debug

enum { PROP_0, PROP_STYLE, PROP_STEADY, PROP_THREADS, PROP_REFINE };

#define DEFAULT_STYLE 0
#define DEFAULT_STEADY FALSE
#define DEFAULT_REFINE FALSE
#define DEFAULT_THREADS 1

/* YUV 4:2:0 goes to the library as it is, packed RGB through its RGB entry (an X byte kept). */
#define STYLIZE_TAMRO_CAPS                                                       \
  GST_VIDEO_CAPS_MAKE(                                                           \
      "{ I420, YV12, NV12, NV21, RGB, BGR, RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, " \
      "xRGB, xBGR }")

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(STYLIZE_TAMRO_CAPS));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(STYLIZE_TAMRO_CAPS));

G_DEFINE_TYPE(GstStylizeTamro, gst_stylize_tamro, GST_TYPE_VIDEO_FILTER);
GST_ELEMENT_REGISTER_DEFINE(stylizetamro, "stylizetamro", GST_RANK_NONE, GST_TYPE_STYLIZE_TAMRO);

static void release_context(GstStylizeTamro* self) {
  sty_destroy(self->context);
  self->context = NULL;
  g_free(self->work);
  self->work = NULL;
}

static gboolean gst_stylize_tamro_set_info(GstVideoFilter* filter, GstCaps* incaps,
                                           GstVideoInfo* in_info, GstCaps* outcaps,
                                           GstVideoInfo* out_info) {
  GstStylizeTamro* self = GST_STYLIZE_TAMRO(filter);
  const gint width = GST_VIDEO_INFO_WIDTH(in_info);
  const gint height = GST_VIDEO_INFO_HEIGHT(in_info);
  StyOptions options;
  int status = STY_OK;
  (void)incaps;
  (void)outcaps;
  (void)out_info;

  sty_options_init(&options);
  GST_OBJECT_LOCK(self);
  options.steady = self->steady ? 1 : 0;
  options.refine = self->refine ? 1 : 0;
  options.threads = self->threads;
  GST_OBJECT_UNLOCK(self);

  release_context(self);
  self->context = sty_create(width, height, &options, &status);
  if (self->context == NULL) {
    GST_ELEMENT_ERROR(self, LIBRARY, INIT,
                      ("Cannot stylize %dx%d video: %s", width, height, sty_status_text(status)),
                      ("sty_create(%d, %d, threads %d, steady %d, refine %d): %s", width, height,
                       options.threads, options.steady, options.refine, sty_status_text(status)));
    return FALSE;
  }
  GST_DEBUG_OBJECT(self, "context for %dx%d %s frames, threads %d, steady %d, refine %d", width,
                   height, GST_VIDEO_INFO_NAME(in_info), options.threads, options.steady,
                   options.refine);
  return TRUE;
}

static gboolean gst_stylize_tamro_stop(GstBaseTransform* trans) {
  release_context(GST_STYLIZE_TAMRO(trans));
  return TRUE;
}

/* A seek or a new stream breaks the sequence of frames: forget what the last frames left behind. */
static gboolean gst_stylize_tamro_sink_event(GstBaseTransform* trans, GstEvent* event) {
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
    case GST_EVENT_STREAM_START:
      sty_reset(GST_STYLIZE_TAMRO(trans)->context);
      break;
    default:
      break;
  }
  return GST_BASE_TRANSFORM_CLASS(gst_stylize_tamro_parent_class)->sink_event(trans, event);
}

/* Brings a controlled style (a GstControlSource bound to it) to the buffer's stream time. */
static void gst_stylize_tamro_before_transform(GstBaseTransform* trans, GstBuffer* buffer) {
  const GstClockTime stream_time =
      gst_segment_to_stream_time(&trans->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
  if (GST_CLOCK_TIME_IS_VALID(stream_time)) gst_object_sync_values(GST_OBJECT(trans), stream_time);
}

/* Bytes that may be accessed from p on, p inside the given plane of the frame: up to the end of
 * the memory mapped for it (the whole buffer without a video meta, the plane's memory with one). */
static gsize bytes_to_map_end(const GstVideoFrame* frame, gint plane, const guint8* p) {
  const GstMapInfo* map = frame->meta != NULL ? &frame->map[plane] : &frame->map[0];
  return (gsize)(map->data + map->size - p);
}

/* One component of a frame as the library sees a plane. */
typedef struct {
  const gchar* name;
  guint8* data;
  gint stride;
  gint pixel_stride;
  gint width;
  gint height;
  gsize length;
} Plane;

static Plane frame_plane(const GstVideoFrame* frame, const GstVideoInfo* info, gint component) {
  static const gchar* const names[] = {"Y", "U", "V"};
  Plane plane;
  plane.name = names[component];
  plane.data = GST_VIDEO_FRAME_COMP_DATA(frame, component);
  plane.stride = GST_VIDEO_FRAME_COMP_STRIDE(frame, component);
  plane.pixel_stride = GST_VIDEO_FRAME_COMP_PSTRIDE(frame, component);
  plane.width = GST_VIDEO_INFO_COMP_WIDTH(info, component);
  plane.height = GST_VIDEO_INFO_COMP_HEIGHT(info, component);
  plane.length = bytes_to_map_end(frame, GST_VIDEO_FRAME_COMP_PLANE(frame, component), plane.data);
  return plane;
}

/* The same test the library makes of its planes, made here to say which plane is wrong and how:
 * NULL when the plane's rows lie inside its memory, else the reason (g_free it). */
static gchar* plane_fault(const Plane* plane) {
  const gint64 row_bytes = (gint64)(plane->width - 1) * plane->pixel_stride + 1;
  const guint64 needed = (guint64)((gint64)(plane->height - 1) * plane->stride + row_bytes);
  if (plane->stride < row_bytes) {
    return g_strdup_printf(
        "the %s plane's stride of %d bytes is shorter than its rows of %" G_GINT64_FORMAT,
        plane->name, plane->stride, row_bytes);
  }
  if (needed > plane->length) {
    return g_strdup_printf("the %s plane's %d rows at a stride of %d need %" G_GUINT64_FORMAT
                           " bytes, the buffer has %" G_GSIZE_FORMAT " from its start",
                           plane->name, plane->height, plane->stride, needed, plane->length);
  }
  return NULL;
}

/* Copies a plane's samples into a packed plane, or back (to_plane). */
static void copy_plane(const Plane* plane, guint8* packed, gboolean to_plane) {
  for (gint y = 0; y < plane->height; ++y) {
    guint8* row = plane->data + (gsize)y * plane->stride;
    guint8* packed_row = packed + (gsize)y * plane->width;
    for (gint x = 0; x < plane->width; ++x) {
      guint8* sample = row + (gsize)x * plane->pixel_stride;
      if (to_plane) {
        *sample = packed_row[x];
      } else {
        packed_row[x] = *sample;
      }
    }
  }
}

/* Stylizes the three planes through a packed I420 copy. */
static int stylize_packed_copy(GstStylizeTamro* self, const Plane planes[3], int style) {
  const gsize frame_bytes =
      (gsize)planes[0].width * planes[0].height + 2 * (gsize)planes[1].width * planes[1].height;
  StyImage work;
  int status;

  if (self->work == NULL) {
    self->work = g_try_malloc(frame_bytes);
    if (self->work == NULL) return STY_ERR_NO_MEMORY;
  }
  status = sty_image_packed(&work, self->work, frame_bytes, planes[0].width, planes[0].height,
                            STY_LAYOUT_I420);
  if (status != STY_OK) return status;
  copy_plane(&planes[0], work.y, FALSE);
  copy_plane(&planes[1], work.u, FALSE);
  copy_plane(&planes[2], work.v, FALSE);
  status = sty_process(self->context, &work, &work, style);
  if (status != STY_OK) return status;
  copy_plane(&planes[0], work.y, TRUE);
  copy_plane(&planes[1], work.u, TRUE);
  copy_plane(&planes[2], work.v, TRUE);
  return STY_OK;
}

/* Stylizes a mapped frame in place; the planes have been checked. */
static int stylize_frame(GstStylizeTamro* self, const Plane planes[3], int style) {
  StyImage image;
  if (planes[1].stride != planes[2].stride) return stylize_packed_copy(self, planes, style);
  image.width = planes[0].width;
  image.height = planes[0].height;
  image.y = planes[0].data;
  image.u = planes[1].data;
  image.v = planes[2].data;
  image.y_stride = planes[0].stride;
  image.uv_stride = planes[1].stride;
  image.uv_pixel_stride = planes[1].pixel_stride;
  image.y_length = planes[0].length;
  image.u_length = planes[1].length;
  image.v_length = planes[2].length;
  return sty_process(self->context, &image, &image, style);
}

/* The library's pixel format for a packed RGB format, or -1 for a YUV one. An X byte goes as
 * alpha, which the library leaves as it is in place. */
static int rgb_format(GstVideoFormat format) {
  switch (format) {
    case GST_VIDEO_FORMAT_RGB:
      return STY_RGB24;
    case GST_VIDEO_FORMAT_BGR:
      return STY_BGR24;
    case GST_VIDEO_FORMAT_RGBA:
    case GST_VIDEO_FORMAT_RGBx:
      return STY_RGBA;
    case GST_VIDEO_FORMAT_BGRA:
    case GST_VIDEO_FORMAT_BGRx:
      return STY_BGRA;
    case GST_VIDEO_FORMAT_ARGB:
    case GST_VIDEO_FORMAT_xRGB:
      return STY_ARGB;
    case GST_VIDEO_FORMAT_ABGR:
    case GST_VIDEO_FORMAT_xBGR:
      return STY_ABGR;
    default:
      return -1;
  }
}

/* The one plane of a packed RGB frame, as bytes. */
static Plane rgb_plane(const GstVideoFrame* frame, const GstVideoInfo* info) {
  Plane plane;
  plane.name = GST_VIDEO_INFO_NAME(info);
  plane.data = GST_VIDEO_FRAME_PLANE_DATA(frame, 0);
  plane.stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
  plane.pixel_stride = 1;
  plane.width = GST_VIDEO_INFO_WIDTH(info) * GST_VIDEO_FRAME_COMP_PSTRIDE(frame, 0);
  plane.height = GST_VIDEO_INFO_HEIGHT(info);
  plane.length = bytes_to_map_end(frame, 0, plane.data);
  return plane;
}

/* Stylizes a mapped packed RGB frame in place; its plane has been checked. */
static int stylize_rgb_frame(GstStylizeTamro* self, const GstVideoInfo* info, const Plane* plane,
                             int format, int style) {
  StyRgbImage image;
  image.width = GST_VIDEO_INFO_WIDTH(info);
  image.height = GST_VIDEO_INFO_HEIGHT(info);
  image.data = plane->data;
  image.stride = plane->stride;
  image.format = format;
  image.length = plane->length;
  return sty_process_rgb(self->context, &image, &image, style);
}

/* Why the buffer cannot be mapped as a frame of the caps, or NULL when it can (g_free it).
 * gst_video_frame_map asserts on a video meta unlike the caps, and takes a buffer without one
 * only when it holds the caps' whole frame. */
static gchar* buffer_fault(const GstVideoInfo* info, GstBuffer* buffer) {
  const GstVideoMeta* meta = gst_buffer_get_video_meta(buffer);
  const gint width = GST_VIDEO_INFO_WIDTH(info);
  const gint height = GST_VIDEO_INFO_HEIGHT(info);
  if (meta == NULL) {
    const gsize size = gst_buffer_get_size(buffer);
    if (size >= GST_VIDEO_INFO_SIZE(info)) return NULL;
    return g_strdup_printf(
        "the buffer holds %" G_GSIZE_FORMAT " bytes, a %dx%d %s frame needs %" G_GSIZE_FORMAT, size,
        width, height, GST_VIDEO_INFO_NAME(info), GST_VIDEO_INFO_SIZE(info));
  }
  if (meta->format != GST_VIDEO_INFO_FORMAT(info)) {
    return g_strdup_printf("the buffer's video meta describes a %s frame, the caps %s",
                           gst_video_format_to_string(meta->format), GST_VIDEO_INFO_NAME(info));
  }
  if (meta->width < (guint)width || meta->height < (guint)height) {
    return g_strdup_printf(
        "the buffer's video meta describes a %ux%u frame, smaller than the "
        "caps' %dx%d",
        meta->width, meta->height, width, height);
  }
  if (meta->n_planes != GST_VIDEO_INFO_N_PLANES(info)) {
    return g_strdup_printf("the buffer's video meta describes %u planes, a %s frame has %u",
                           meta->n_planes, GST_VIDEO_INFO_NAME(info),
                           GST_VIDEO_INFO_N_PLANES(info));
  }
  return NULL;
}

/* Fails the stream: a frame that cannot be stylized is never passed on as it came. */
#define FRAME_ERROR(self, reason, ...) \
  GST_ELEMENT_ERROR(self, STREAM, FAILED, ("Cannot stylize a frame: %s", reason), (__VA_ARGS__))

/* The frame is mapped here rather than by GstVideoFilter, which passes a buffer it cannot map
 * on as it came, with a warning. */
static GstFlowReturn gst_stylize_tamro_transform_ip(GstBaseTransform* trans, GstBuffer* buffer) {
  GstStylizeTamro* self = GST_STYLIZE_TAMRO(trans);
  /* The caps' size: a video meta may describe a larger frame around it. */
  const GstVideoInfo* info = &GST_VIDEO_FILTER(trans)->in_info;
  const int format = rgb_format(GST_VIDEO_INFO_FORMAT(info));
  const gint plane_count = format >= 0 ? 1 : 3;
  GstVideoFrame frame;
  Plane planes[3];
  gchar* fault;
  int style;
  int status;

  if (self->context == NULL) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (NULL), ("a frame came before the caps"));
    return GST_FLOW_NOT_NEGOTIATED;
  }
  fault = buffer_fault(info, buffer);
  if (fault != NULL) {
    FRAME_ERROR(self, fault, "%s", fault);
    g_free(fault);
    return GST_FLOW_ERROR;
  }
  if (!gst_video_frame_map(&frame, info, buffer, GST_MAP_READWRITE)) {
    FRAME_ERROR(self, "a plane of the buffer's video meta lies outside the buffer",
                "gst_video_frame_map failed on a buffer of %" G_GSIZE_FORMAT " bytes",
                gst_buffer_get_size(buffer));
    return GST_FLOW_ERROR;
  }
  for (gint c = 0; c < plane_count; ++c) {
    planes[c] = format >= 0 ? rgb_plane(&frame, info) : frame_plane(&frame, info, c);
    fault = plane_fault(&planes[c]);
    if (fault != NULL) {
      FRAME_ERROR(self, sty_status_text(STY_ERR_BUFFER_TOO_SMALL), "%s", fault);
      g_free(fault);
      gst_video_frame_unmap(&frame);
      return GST_FLOW_ERROR;
    }
  }

  GST_OBJECT_LOCK(self);
  style = self->style;
  GST_OBJECT_UNLOCK(self);
  status = format >= 0 ? stylize_rgb_frame(self, info, &planes[0], format, style)
                       : stylize_frame(self, planes, style);
  gst_video_frame_unmap(&frame);
  if (status != STY_OK && format >= 0) {
    FRAME_ERROR(self, sty_status_text(status),
                "sty_process_rgb: %s, for a %dx%d %s frame, stride %d", sty_status_text(status),
                GST_VIDEO_INFO_WIDTH(info), GST_VIDEO_INFO_HEIGHT(info), GST_VIDEO_INFO_NAME(info),
                planes[0].stride);
    return GST_FLOW_ERROR;
  }
  if (status != STY_OK) {
    FRAME_ERROR(self, sty_status_text(status),
                "sty_process: %s, for a %dx%d %s frame, strides %d, %d, %d, chroma pixel stride %d",
                sty_status_text(status), GST_VIDEO_INFO_WIDTH(info), GST_VIDEO_INFO_HEIGHT(info),
                GST_VIDEO_INFO_NAME(info), planes[0].stride, planes[1].stride, planes[2].stride,
                planes[1].pixel_stride);
    return GST_FLOW_ERROR;
  }
  return GST_FLOW_OK;
}

static void gst_stylize_tamro_set_property(GObject* object, guint id, const GValue* value,
                                           GParamSpec* pspec) {
  GstStylizeTamro* self = GST_STYLIZE_TAMRO(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_STYLE:
      self->style = g_value_get_int(value);
      break;
    case PROP_STEADY:
      self->steady = g_value_get_boolean(value);
      break;
    case PROP_THREADS:
      self->threads = g_value_get_int(value);
      break;
    case PROP_REFINE:
      self->refine = g_value_get_boolean(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
      break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_stylize_tamro_get_property(GObject* object, guint id, GValue* value,
                                           GParamSpec* pspec) {
  GstStylizeTamro* self = GST_STYLIZE_TAMRO(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_STYLE:
      g_value_set_int(value, self->style);
      break;
    case PROP_STEADY:
      g_value_set_boolean(value, self->steady);
      break;
    case PROP_THREADS:
      g_value_set_int(value, self->threads);
      break;
    case PROP_REFINE:
      g_value_set_boolean(value, self->refine);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
      break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_stylize_tamro_finalize(GObject* object) {
  release_context(GST_STYLIZE_TAMRO(object));
  G_OBJECT_CLASS(gst_stylize_tamro_parent_class)->finalize(object);
}

static void gst_stylize_tamro_class_init(GstStylizeTamroClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);
  GstVideoFilterClass* filter_class = GST_VIDEO_FILTER_CLASS(klass);

  object_class->set_property = gst_stylize_tamro_set_property;
  object_class->get_property = gst_stylize_tamro_get_property;
  object_class->finalize = gst_stylize_tamro_finalize;

  g_object_class_install_property(
      object_class, PROP_STYLE,
      g_param_spec_int("style", "Style",
                       "Colour style of the regions, 0 ... 8; may change while playing, also "
                       "through a control source",
                       0, STY_STYLE_COUNT - 1, DEFAULT_STYLE,
                       G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_CONTROLLABLE |
                           GST_PARAM_MUTABLE_PLAYING));
  g_object_class_install_property(
      object_class, PROP_STEADY,
      g_param_spec_boolean("steady", "Steady video",
                           "Steady video mode, damping flicker from frame to frame; off gives the "
                           "library's exact default output. Taken when the caps are set",
                           DEFAULT_STEADY,
                           G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY));
  g_object_class_install_property(
      object_class, PROP_THREADS,
      g_param_spec_int("threads", "Threads",
                       "Threads working on each frame (1 starts none); every count gives the same "
                       "frames. Taken when the caps are set",
                       1, STY_MAX_THREADS, DEFAULT_THREADS,
                       G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY));
  g_object_class_install_property(
      object_class, PROP_REFINE,
      g_param_spec_boolean("refine", "Refined look",
                           "Region boundaries that follow the picture instead of stair steps, and "
                           "outlines without specks, at several times the cost; off gives the "
                           "library's exact default output. Taken when the caps are set",
                           DEFAULT_REFINE,
                           G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY));

  gst_element_class_set_static_metadata(
      element_class, "Cartoon stylization", "Filter/Effect/Video",
      "Turns YUV 4:2:0 or RGB video into a cartoon: flat colour regions in one of nine styles, "
      "dark outlines",
      "stylizeTamro developers");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);

  transform_class->stop = GST_DEBUG_FUNCPTR(gst_stylize_tamro_stop);
  transform_class->sink_event = GST_DEBUG_FUNCPTR(gst_stylize_tamro_sink_event);
  transform_class->before_transform = GST_DEBUG_FUNCPTR(gst_stylize_tamro_before_transform);
  transform_class->transform_ip = GST_DEBUG_FUNCPTR(gst_stylize_tamro_transform_ip);
  filter_class->set_info = GST_DEBUG_FUNCPTR(gst_stylize_tamro_set_info);

  GST_DEBUG_CATEGORY_INIT(gst_stylize_tamro_debug, "stylizetamro", 0, "cartoon stylization");
}

static void gst_stylize_tamro_init(GstStylizeTamro* self) {
  self->style = DEFAULT_STYLE;
  self->steady = DEFAULT_STEADY;
  self->threads = DEFAULT_THREADS;
  self->refine = DEFAULT_REFINE;
}
