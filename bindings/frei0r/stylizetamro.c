/* The frei0r filter stylizetamro: RGBA8888 frames through the library's RGB entry, one context an
 * instance, so that ffmpeg, MLT (Kdenlive, Shotcut) and GStreamer's frei0r elements get the
 * cartoon of each frame with the memory of the frames before it. Alpha is copied from the input. */
#include <frei0r.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stylizeTamro/context.h"
#include "stylizeTamro/version.h"

enum { PARAM_STYLE, PARAM_STEADY, PARAM_REFINE, PARAM_COUNT };

typedef struct Instance {
  unsigned int width;
  unsigned int height;
  double style;  /* as the host set it: the style over 8, 0 ... 1 */
  double steady; /* a frei0r bool: >= 0.5 is on */
  double refine; /* a frei0r bool too */
  StyContext* context;
  int context_steady; /* the steady mode the context was made with */
  int context_refine; /* and its look */
  int has_time;
  double last_time;
  int warned; /* a failure was reported on stderr once already */
} Instance;

/* round(value * 8) within 0 ... 8, by comparison alone: NaN and negative values give 0. */
static int style_of(double value) {
  int style = 0;
  while (style < STY_STYLE_COUNT - 1 && value * (STY_STYLE_COUNT - 1) >= style + 0.5) ++style;
  return style;
}

static int on_of(double value) { return value >= 0.5; }

int f0r_init(void) { return 1; }

void f0r_deinit(void) {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  info->name = "stylizeTamro";
  info->author = "stylizeTamro developers";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = STY_VERSION_MAJOR;
  info->minor_version = STY_VERSION_MINOR;
  info->num_params = PARAM_COUNT;
  info->explanation =
      "Cartoon-like video: flat colour regions in one of nine styles, dark outlines";
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  switch (param_index) {
    case PARAM_STYLE:
      info->name = "style";
      info->type = F0R_PARAM_DOUBLE;
      info->explanation = "Colour style 0 ... 8 over 8: 0, 0.125, 0.25 ... 1 (nearest style)";
      break;
    case PARAM_STEADY:
      info->name = "steady";
      info->type = F0R_PARAM_BOOL;
      info->explanation = "Steady video: still areas keep their colours and outlines";
      break;
    case PARAM_REFINE:
      info->name = "refine";
      info->type = F0R_PARAM_BOOL;
      info->explanation =
          "Refined look: region boundaries that follow the picture, outlines without specks";
      break;
    default:
      break;
  }
}

/* A context of the instance's size in the steady mode and look asked for; NULL with the reason
 * reported. */
static StyContext* create_context(Instance* instance, int steady, int refine) {
  StyOptions options;
  int status = STY_OK;
  StyContext* context = NULL;
  sty_options_init(&options);
  options.steady = steady;
  options.refine = refine;
  if (instance->width <= INT32_MAX && instance->height <= INT32_MAX) {
    context = sty_create((int32_t)instance->width, (int32_t)instance->height, &options, &status);
  } else {
    status = STY_ERR_BAD_SIZE;
  }
  if (context == NULL) {
    fprintf(stderr, "stylizeTamro frei0r: cannot stylize %ux%u frames: %s\n", instance->width,
            instance->height, sty_status_text(status));
  }
  return context;
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  Instance* instance = calloc(1, sizeof *instance);
  if (instance == NULL) return NULL;
  instance->width = width;
  instance->height = height;
  instance->context = create_context(instance, 0, 0);
  if (instance->context == NULL) {
    free(instance);
    return NULL;
  }
  return instance;
}

void f0r_destruct(f0r_instance_t handle) {
  Instance* instance = handle;
  sty_destroy(instance->context);
  free(instance);
}

void f0r_set_param_value(f0r_instance_t handle, f0r_param_t param, int param_index) {
  Instance* instance = handle;
  const double value = *(const double*)param;
  if (param_index == PARAM_STYLE) instance->style = value;
  if (param_index == PARAM_STEADY) instance->steady = value;
  if (param_index == PARAM_REFINE) instance->refine = value;
}

void f0r_get_param_value(f0r_instance_t handle, f0r_param_t param, int param_index) {
  const Instance* instance = handle;
  if (param_index == PARAM_STYLE) *(double*)param = instance->style;
  if (param_index == PARAM_STEADY) *(double*)param = instance->steady;
  if (param_index == PARAM_REFINE) *(double*)param = instance->refine;
}

static StyRgbImage rgba_picture(const Instance* instance, const uint32_t* frame) {
  StyRgbImage image;
  image.width = (int32_t)instance->width;
  image.height = (int32_t)instance->height;
  /* Only read when it is the input. */
  image.data = (uint8_t*)(uintptr_t)frame;
  image.stride = (int32_t)instance->width * 4;
  image.format = STY_RGBA;
  image.length = (size_t)instance->width * instance->height * 4;
  return image;
}

void f0r_update(f0r_instance_t handle, double time, const uint32_t* inframe, uint32_t* outframe) {
  Instance* instance = handle;
  const int steady = on_of(instance->steady);
  const int refine = on_of(instance->refine);
  StyRgbImage input;
  StyRgbImage output;
  int status;
  /* The steady mode and the look are chosen when a context is made: a change makes a fresh one. */
  if (steady != instance->context_steady || refine != instance->context_refine) {
    StyContext* context = create_context(instance, steady, refine);
    if (context != NULL) {
      sty_destroy(instance->context);
      instance->context = context;
      instance->context_steady = steady;
      instance->context_refine = refine;
    }
  }
  /* Time going back is a seek or a new clip: nothing of the frame shown before carries over. */
  if (instance->has_time && time < instance->last_time) sty_reset(instance->context);
  instance->has_time = 1;
  instance->last_time = time;

  input = rgba_picture(instance, inframe);
  output = rgba_picture(instance, outframe);
  status = sty_process_rgb(instance->context, &input, &output, style_of(instance->style));
  if (status != STY_OK) {
    if (!instance->warned) {
      instance->warned = 1;
      fprintf(stderr, "stylizeTamro frei0r: a %ux%u frame passes through unchanged: %s\n",
              instance->width, instance->height, sty_status_text(status));
    }
    if (outframe != inframe) memmove(outframe, inframe, input.length);
  }
}
