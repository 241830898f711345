/* The Cartoon filter over the context API: each filter owns one context, made for the size, pixel
 * format, threads, steady mode and refined look of the frames it sees, and stylizes every frame in
 * place in the planes OBS hands over, at their strides. Formats the library takes exactly are
 * stylized: planar and semi-planar 4:2:0 (I420, I40A with its alpha plane untouched, NV12) and
 * packed RGB (RGBA, BGRA, BGRX, BGR3); any other frame passes through unchanged, with one warning
 * in the log. */
#include "cartoon_filter.h"

#include <limits.h>
#include <string.h>
#include <util/bmem.h>
#include <util/threading.h>

#include "stylizeTamro/context.h"

#define SETTING_STYLE "style"
#define SETTING_STEADY "steady"
#define SETTING_REFINE "refine"
#define SETTING_THREADS "threads"

/* A timestamp more than this ahead of the previous frame's starts a new scene. */
#define MAX_TIMESTAMP_STEP_NS 1000000000ull

/* How a frame's pixels go to the library. */
enum picture_kind {
  PICTURE_UNSUPPORTED,
  PICTURE_PLANAR_420,      /* Y, U and V planes */
  PICTURE_SEMI_PLANAR_420, /* Y plane, then U/V pairs */
  PICTURE_PACKED_RGB,      /* one plane of packed pixels, rgb_format */
};

struct picture_format {
  enum picture_kind kind;
  int rgb_format; /* STY_RGBA ... for PICTURE_PACKED_RGB */
};

struct cartoon {
  obs_source_t* source;

  /* Settings, stored by update and read once a frame, possibly on another thread. */
  volatile long style;
  volatile long steady;
  volatile long threads;
  volatile long refine;

  /* What the context was made for; touched only by filter_video and destroy. A context that could
   * not be made is NULL with its key kept, so that it is not tried again on every frame. */
  StyContext* context;
  bool has_key;
  uint32_t width;
  uint32_t height;
  enum video_format format;
  long context_threads;
  long context_steady;
  long context_refine;

  bool has_timestamp;
  uint64_t last_timestamp;

  /* The V plane at the U plane's stride, for I420 frames whose two chroma strides differ (the
   * library takes one chroma stride); grown when a frame needs more. */
  uint8_t* v_rows;
  size_t v_rows_size;

  /* What was logged already, so that a stream in trouble logs once, not once a frame. */
  enum video_format warned_format;
  int warned_status;
};

static struct picture_format picture_format_of(enum video_format format) {
  struct picture_format picture = {PICTURE_UNSUPPORTED, 0};
  switch (format) {
    case VIDEO_FORMAT_I420:
    case VIDEO_FORMAT_I40A:
      picture.kind = PICTURE_PLANAR_420;
      break;
    case VIDEO_FORMAT_NV12:
      picture.kind = PICTURE_SEMI_PLANAR_420;
      break;
    case VIDEO_FORMAT_RGBA:
      picture.kind = PICTURE_PACKED_RGB;
      picture.rgb_format = STY_RGBA;
      break;
    case VIDEO_FORMAT_BGRA:
    /* In place the fourth byte stays as it is, padding or alpha alike. */
    case VIDEO_FORMAT_BGRX:
      picture.kind = PICTURE_PACKED_RGB;
      picture.rgb_format = STY_BGRA;
      break;
    case VIDEO_FORMAT_BGR3:
      picture.kind = PICTURE_PACKED_RGB;
      picture.rgb_format = STY_BGR24;
      break;
    default:
      break;
  }
  return picture;
}

static const char* filter_name(const struct cartoon* filter) {
  const char* name = filter->source ? obs_source_get_name(filter->source) : NULL;
  return name ? name : "Cartoon";
}

static long clamp_setting(long long value, long low, long high) {
  return value < low ? low : value > high ? high : (long)value;
}

static const char* cartoon_get_name(void* type_data) {
  (void)type_data;
  return obs_module_text("Cartoon");
}

static void cartoon_get_defaults(obs_data_t* settings) {
  obs_data_set_default_int(settings, SETTING_STYLE, 0);
  obs_data_set_default_bool(settings, SETTING_STEADY, false);
  obs_data_set_default_bool(settings, SETTING_REFINE, false);
  obs_data_set_default_int(settings, SETTING_THREADS, 1);
}

static obs_properties_t* cartoon_get_properties(void* data) {
  static const char* const style_names[STY_STYLE_COUNT] = {"Style.0", "Style.1", "Style.2",
                                                           "Style.3", "Style.4", "Style.5",
                                                           "Style.6", "Style.7", "Style.8"};
  obs_properties_t* properties = obs_properties_create();
  obs_property_t* style =
      obs_properties_add_list(properties, SETTING_STYLE, obs_module_text("Style"),
                              OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
  obs_property_t* steady;
  obs_property_t* refine;
  obs_property_t* threads;
  int i;
  (void)data;
  for (i = 0; i < STY_STYLE_COUNT; ++i) {
    obs_property_list_add_int(style, obs_module_text(style_names[i]), i);
  }
  steady = obs_properties_add_bool(properties, SETTING_STEADY, obs_module_text("Steady"));
  obs_property_set_long_description(steady, obs_module_text("Steady.Description"));
  refine = obs_properties_add_bool(properties, SETTING_REFINE, obs_module_text("Refine"));
  obs_property_set_long_description(refine, obs_module_text("Refine.Description"));
  threads = obs_properties_add_int_slider(properties, SETTING_THREADS, obs_module_text("Threads"),
                                          1, STY_MAX_THREADS, 1);
  obs_property_set_long_description(threads, obs_module_text("Threads.Description"));
  return properties;
}

static void cartoon_update(void* data, obs_data_t* settings) {
  struct cartoon* filter = data;
  os_atomic_set_long(&filter->style, clamp_setting(obs_data_get_int(settings, SETTING_STYLE), 0,
                                                   STY_STYLE_COUNT - 1));
  os_atomic_set_long(&filter->steady, obs_data_get_bool(settings, SETTING_STEADY) ? 1 : 0);
  os_atomic_set_long(&filter->refine, obs_data_get_bool(settings, SETTING_REFINE) ? 1 : 0);
  os_atomic_set_long(&filter->threads, clamp_setting(obs_data_get_int(settings, SETTING_THREADS), 1,
                                                     STY_MAX_THREADS));
}

static void* cartoon_create(obs_data_t* settings, obs_source_t* source) {
  struct cartoon* filter = bzalloc(sizeof *filter);
  filter->source = source;
  filter->format = VIDEO_FORMAT_NONE;
  filter->warned_format = VIDEO_FORMAT_NONE;
  cartoon_update(filter, settings);
  return filter;
}

static void cartoon_destroy(void* data) {
  struct cartoon* filter = data;
  sty_destroy(filter->context);
  bfree(filter->v_rows);
  bfree(filter);
}

/* Makes the context anew when the frames or the settings it was made for have changed. */
static void prepare_context(struct cartoon* filter, const struct obs_source_frame* frame) {
  const long threads = os_atomic_load_long(&filter->threads);
  const long steady = os_atomic_load_long(&filter->steady);
  const long refine = os_atomic_load_long(&filter->refine);
  StyOptions options;
  int status = STY_OK;
  if (filter->has_key && filter->width == frame->width && filter->height == frame->height &&
      filter->format == frame->format && filter->context_threads == threads &&
      filter->context_steady == steady && filter->context_refine == refine) {
    return;
  }
  sty_destroy(filter->context);
  filter->context = NULL;
  filter->has_key = true;
  filter->width = frame->width;
  filter->height = frame->height;
  filter->format = frame->format;
  filter->context_threads = threads;
  filter->context_steady = steady;
  filter->context_refine = refine;
  filter->has_timestamp = false;
  filter->warned_status = STY_OK;

  sty_options_init(&options);
  options.threads = (int32_t)threads;
  options.steady = (int32_t)steady;
  options.refine = (int32_t)refine;
  if (frame->width > INT32_MAX || frame->height > INT32_MAX) {
    status = STY_ERR_BAD_SIZE;
  } else {
    filter->context = sty_create((int32_t)frame->width, (int32_t)frame->height, &options, &status);
  }
  if (filter->context == NULL) {
    blog(LOG_WARNING, "[Cartoon] '%s': %ux%u frames pass through unchanged: %s",
         filter_name(filter), frame->width, frame->height, sty_status_text(status));
  }
}

/* Gives the I420 picture one chroma stride: the V rows are copied to v_rows at the U plane's
 * stride. Returns the V plane to hand to the library, or NULL when memory could not be had. */
static uint8_t* v_plane_at_u_stride(struct cartoon* filter, const struct obs_source_frame* frame,
                                    size_t chroma_width, size_t chroma_rows) {
  const size_t size = (size_t)frame->linesize[1] * chroma_rows;
  size_t row;
  if (size > filter->v_rows_size) {
    uint8_t* grown = brealloc(filter->v_rows, size);
    if (grown == NULL) return NULL;
    filter->v_rows = grown;
    filter->v_rows_size = size;
  }
  for (row = 0; row < chroma_rows; ++row) {
    memcpy(filter->v_rows + row * frame->linesize[1], frame->data[2] + row * frame->linesize[2],
           chroma_width);
  }
  return filter->v_rows;
}

static int stylize_yuv(struct cartoon* filter, struct obs_source_frame* frame,
                       enum picture_kind kind, int style) {
  const size_t chroma_width = (frame->width + 1) / 2;
  const size_t chroma_rows = (frame->height + 1) / 2;
  const bool v_copied = kind == PICTURE_PLANAR_420 && frame->linesize[2] != frame->linesize[1];
  StyImage image;
  size_t row;
  int status;
  if (frame->linesize[0] > INT32_MAX || frame->linesize[1] > INT32_MAX) return STY_ERR_BAD_STRIDE;
  image.width = (int32_t)frame->width;
  image.height = (int32_t)frame->height;
  image.y = frame->data[0];
  image.y_stride = (int32_t)frame->linesize[0];
  image.y_length = (size_t)frame->linesize[0] * frame->height;
  image.u = frame->data[1];
  image.uv_stride = (int32_t)frame->linesize[1];
  image.u_length = (size_t)frame->linesize[1] * chroma_rows;
  if (kind == PICTURE_SEMI_PLANAR_420) {
    image.v = frame->data[1] + 1;
    image.uv_pixel_stride = 2;
    image.v_length = image.u_length - 1;
  } else {
    image.uv_pixel_stride = 1;
    image.v_length = image.u_length;
    image.v = frame->data[2];
    if (v_copied) {
      /* Rows shorter than the picture are the library's to refuse, before any copy. */
      if (frame->linesize[1] < chroma_width || frame->linesize[2] < chroma_width) {
        return STY_ERR_BAD_STRIDE;
      }
      image.v = v_plane_at_u_stride(filter, frame, chroma_width, chroma_rows);
      if (image.v == NULL) return STY_ERR_NO_MEMORY;
    }
  }
  status = sty_process(filter->context, &image, &image, style);
  if (status == STY_OK && v_copied) {
    for (row = 0; row < chroma_rows; ++row) {
      memcpy(frame->data[2] + row * frame->linesize[2], image.v + row * frame->linesize[1],
             chroma_width);
    }
  }
  return status;
}

static int stylize_rgb(struct cartoon* filter, struct obs_source_frame* frame, int rgb_format,
                       int style) {
  StyRgbImage image;
  if (frame->linesize[0] > INT32_MAX) return STY_ERR_BAD_STRIDE;
  image.width = (int32_t)frame->width;
  image.height = (int32_t)frame->height;
  image.data = frame->data[0];
  image.stride = (int32_t)frame->linesize[0];
  image.format = rgb_format;
  image.length = (size_t)frame->linesize[0] * frame->height;
  return sty_process_rgb(filter->context, &image, &image, style);
}

static struct obs_source_frame* cartoon_filter_video(void* data, struct obs_source_frame* frame) {
  struct cartoon* filter = data;
  const struct picture_format picture = picture_format_of(frame->format);
  const int style = (int)os_atomic_load_long(&filter->style);
  int status;
  if (picture.kind == PICTURE_UNSUPPORTED) {
    if (filter->warned_format != frame->format) {
      filter->warned_format = frame->format;
      blog(
          LOG_WARNING,
          "[Cartoon] '%s': frames in %s pass through unchanged; the filter takes I420, NV12, I40A, "
          "RGBA, BGRA, BGRX and BGR3",
          filter_name(filter), get_video_format_name(frame->format));
    }
    return frame;
  }
  prepare_context(filter, frame);
  if (filter->context == NULL) return frame;

  /* A jump back, or far ahead, is a new scene: nothing of the previous frame carries over. */
  if (filter->has_timestamp &&
      (frame->timestamp < filter->last_timestamp ||
       frame->timestamp - filter->last_timestamp > MAX_TIMESTAMP_STEP_NS)) {
    sty_reset(filter->context);
  }
  filter->has_timestamp = true;
  filter->last_timestamp = frame->timestamp;

  status = picture.kind == PICTURE_PACKED_RGB
               ? stylize_rgb(filter, frame, picture.rgb_format, style)
               : stylize_yuv(filter, frame, picture.kind, style);
  if (status != STY_OK && status != filter->warned_status) {
    filter->warned_status = status;
    blog(LOG_WARNING, "[Cartoon] '%s': a %ux%u %s frame passes through unchanged: %s",
         filter_name(filter), frame->width, frame->height, get_video_format_name(frame->format),
         sty_status_text(status));
  }
  return frame;
}

struct obs_source_info sty_cartoon_filter = {
    .id = "stylizetamro_cartoon_filter",
    .type = OBS_SOURCE_TYPE_FILTER,
    .output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC,
    .get_name = cartoon_get_name,
    .create = cartoon_create,
    .destroy = cartoon_destroy,
    .get_defaults = cartoon_get_defaults,
    .get_properties = cartoon_get_properties,
    .update = cartoon_update,
    .filter_video = cartoon_filter_video,
};
