/* The stylizetamro element in GstHarness: every frame that comes out must be, byte for byte, what
 * a context of the library's own makes of the same input, for every format and layout, at sizes
 * on the library's 8 x 4 grid and off it (where the reference pads as the stylize tool did);
 * guard bytes around the planes stay as they were. Frames come from the sample clip. */
#include <gst/check/gstcheck.h>
#include <gst/check/gstharness.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/video/video.h>
#include <string.h>

#include "gststylizetamro.h"
#include "stylizeTamro/context.h"

#define CLIP_WIDTH 320
#define CLIP_HEIGHT 240
#define FRAME_DURATION (GST_SECOND / 25)

/* ------------------------------------------------------------------ pictures and the clip */

/* A packed I420 picture: chroma planes of (width + 1) / 2 x (height + 1) / 2, as GStreamer has them
 * for odd sides. */
typedef struct {
  gint width;
  gint height;
  guint8* y;
  guint8* u;
  guint8* v;
} Picture;

static gint chroma_side(gint side) { return (side + 1) / 2; }

static Picture picture_new(gint width, gint height) {
  const gsize luma = (gsize)width * height;
  const gsize chroma = (gsize)chroma_side(width) * chroma_side(height);
  Picture picture = {width, height, g_malloc(luma + 2 * chroma), NULL, NULL};
  picture.u = picture.y + luma;
  picture.v = picture.u + chroma;
  return picture;
}

static void picture_free(Picture* picture) {
  g_free(picture->y);
  picture->y = picture->u = picture->v = NULL;
}

static gboolean pictures_equal(const Picture* a, const Picture* b) {
  const gsize bytes =
      (gsize)a->width * a->height + 2 * (gsize)chroma_side(a->width) * chroma_side(a->height);
  return a->width == b->width && a->height == b->height && memcmp(a->y, b->y, bytes) == 0;
}

static const guint8* clip_bytes;
static gint clip_frames;

/* The sample clip: a Y4M header line, then frames of "FRAME\n" and I420 samples. */
static void load_clip(void) {
  const gsize frame_bytes = CLIP_WIDTH * CLIP_HEIGHT * 3 / 2;
  gchar* path = g_build_filename(STY_TEST_DATA_DIR, "walkers_320x240.y4m", NULL);
  gchar* contents;
  gsize length;
  GError* error = NULL;
  const gchar* header_end;
  gsize header_length;
  if (!g_file_get_contents(path, &contents, &length, &error)) {
    g_error("cannot read %s: %s", path, error->message);
  }
  g_free(path);
  header_end = memchr(contents, '\n', length);
  g_assert(header_end != NULL);
  header_length = (gsize)(header_end - contents) + 1;
  clip_frames = (gint)((length - header_length) / (6 + frame_bytes));
  g_assert(clip_frames >= 8);
  clip_bytes = (guint8*)contents + header_length + 6; /* the samples of frame 0; stays loaded */
}

/* The top left width x height of frame k of the clip (at most the clip's size). */
static Picture clip_picture(gint k, gint width, gint height) {
  const gsize frame_bytes = CLIP_WIDTH * CLIP_HEIGHT * 3 / 2;
  const guint8* frame = clip_bytes + (gsize)(k % clip_frames) * (frame_bytes + 6);
  const guint8* planes[3] = {frame, frame + CLIP_WIDTH * CLIP_HEIGHT,
                             frame + CLIP_WIDTH * CLIP_HEIGHT * 5 / 4};
  Picture picture = picture_new(width, height);
  guint8* out[3] = {picture.y, picture.u, picture.v};
  g_assert(width <= CLIP_WIDTH && height <= CLIP_HEIGHT);
  for (gint p = 0; p < 3; ++p) {
    const gint w = p == 0 ? width : chroma_side(width);
    const gint h = p == 0 ? height : chroma_side(height);
    const gint stride = p == 0 ? CLIP_WIDTH : CLIP_WIDTH / 2;
    for (gint row = 0; row < h; ++row)
      memcpy(out[p] + (gsize)row * w, planes[p] + (gsize)row * stride, w);
  }
  return picture;
}

/* ------------------------------------------------------------------ the library's own answer */

/* A context of the library with the tool's padding: sides rounded up to 8 x 4 by repeating the
 * last column and row, the result cut back. */
typedef struct {
  StyContext* context;
  gint width;
  gint height;
  Picture padded;
} Reference;

static Reference reference_new(gint width, gint height, const StyOptions* options) {
  Reference reference;
  int status = STY_OK;
  reference.width = (width + 7) / 8 * 8;
  reference.height = (height + 3) / 4 * 4;
  reference.context = sty_create(reference.width, reference.height, options, &status);
  fail_unless(reference.context != NULL, "sty_create: %s", sty_status_text(status));
  reference.padded = picture_new(reference.width, reference.height);
  return reference;
}

static void reference_free(Reference* reference) {
  sty_destroy(reference->context);
  picture_free(&reference->padded);
}

static void pad_plane(const guint8* src, gint width, gint height, guint8* dst, gint padded_width,
                      gint padded_height) {
  for (gint y = 0; y < padded_height; ++y) {
    const guint8* row = src + (gsize)MIN(y, height - 1) * width;
    memcpy(dst + (gsize)y * padded_width, row, width);
    memset(dst + (gsize)y * padded_width + width, row[width - 1], padded_width - width);
  }
}

static void crop_plane(const guint8* src, gint padded_width, guint8* dst, gint width, gint height) {
  for (gint y = 0; y < height; ++y)
    memcpy(dst + (gsize)y * width, src + (gsize)y * padded_width, width);
}

/* Stylizes picture in place, as the next frame of the reference's context. */
static void reference_stylize(Reference* reference, Picture* picture, int style) {
  Picture* padded = &reference->padded;
  const gint cw = chroma_side(picture->width), ch = chroma_side(picture->height);
  StyImage image;
  int status;
  pad_plane(picture->y, picture->width, picture->height, padded->y, padded->width, padded->height);
  pad_plane(picture->u, cw, ch, padded->u, padded->width / 2, padded->height / 2);
  pad_plane(picture->v, cw, ch, padded->v, padded->width / 2, padded->height / 2);
  fail_unless_equals_int(
      sty_image_packed(&image, padded->y, 0, padded->width, padded->height, STY_LAYOUT_I420),
      STY_OK);
  status = sty_process(reference->context, &image, &image, style);
  fail_unless(status == STY_OK, "sty_process: %s", sty_status_text(status));
  crop_plane(padded->y, padded->width, picture->y, picture->width, picture->height);
  crop_plane(padded->u, padded->width / 2, picture->u, cw, ch);
  crop_plane(padded->v, padded->width / 2, picture->v, cw, ch);
}

/* ------------------------------------------------------------------ buffers */

/* Extra bytes at the end of each plane's rows and between planes; all 0 means GStreamer's default
 * layout without a video meta. */
typedef struct {
  gint row_extra[3]; /* per plane */
  gint gap;          /* before each plane */
} Layout;

static const Layout kDefaultLayout = {{0, 0, 0}, 0};

static gboolean layout_is_default(const Layout* layout) {
  return memcmp(layout, &kDefaultLayout, sizeof(Layout)) == 0;
}

#define GUARD_BYTE 0xA5

static GstVideoInfo buffer_info(GstVideoFormat format, gint width, gint height,
                                const Layout* layout) {
  GstVideoInfo info;
  gsize offset = 0;
  gst_video_info_set_format(&info, format, width, height);
  if (layout_is_default(layout)) return info;
  for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&info); ++p) {
    const gint rows = p == 0 ? height : chroma_side(height);
    offset += layout->gap;
    info.offset[p] = offset;
    info.stride[p] += layout->row_extra[p];
    offset += (gsize)rows * info.stride[p];
  }
  info.size = offset + layout->gap;
  return info;
}

static void copy_components(GstVideoFrame* frame, Picture* picture, gboolean into_frame) {
  guint8* planes[3] = {picture->y, picture->u, picture->v};
  for (gint c = 0; c < 3; ++c) {
    guint8* data = GST_VIDEO_FRAME_COMP_DATA(frame, c);
    const gint stride = GST_VIDEO_FRAME_COMP_STRIDE(frame, c);
    const gint pixel_stride = GST_VIDEO_FRAME_COMP_PSTRIDE(frame, c);
    const gint w = c == 0 ? picture->width : chroma_side(picture->width);
    const gint h = c == 0 ? picture->height : chroma_side(picture->height);
    for (gint y = 0; y < h; ++y) {
      for (gint x = 0; x < w; ++x) {
        guint8* sample = data + (gsize)y * stride + (gsize)x * pixel_stride;
        guint8* packed = planes[c] + (gsize)y * w + x;
        if (into_frame)
          *sample = *packed;
        else
          *packed = *sample;
      }
    }
  }
}

/* Writes the picture's samples into a buffer of the format and layout, leaving every other byte. */
static void write_picture(GstBuffer* buffer, GstVideoInfo* info, const Picture* picture) {
  GstVideoFrame frame;
  fail_unless(gst_video_frame_map(&frame, info, buffer, GST_MAP_WRITE));
  copy_components(&frame, (Picture*)picture, TRUE);
  gst_video_frame_unmap(&frame);
}

static GstBuffer* make_buffer(const Picture* picture, GstVideoFormat format, const Layout* layout) {
  GstVideoInfo info = buffer_info(format, picture->width, picture->height, layout);
  GstBuffer* buffer = gst_buffer_new_allocate(NULL, info.size, NULL);
  gst_buffer_memset(buffer, 0, GUARD_BYTE, info.size);
  if (!layout_is_default(layout)) {
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, picture->width,
                                   picture->height, GST_VIDEO_INFO_N_PLANES(&info), info.offset,
                                   info.stride);
  }
  write_picture(buffer, &info, picture);
  return buffer;
}

static Picture read_picture(GstBuffer* buffer, GstVideoFormat format, gint width, gint height) {
  GstVideoInfo info;
  GstVideoFrame frame;
  Picture picture = picture_new(width, height);
  gst_video_info_set_format(&info, format, width, height);
  fail_unless(gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ));
  copy_components(&frame, &picture, FALSE);
  gst_video_frame_unmap(&frame);
  return picture;
}

/* Byte for byte over the whole buffer: the planes and everything around them. */
static void assert_same_bytes(GstBuffer* actual, GstBuffer* expected, const gchar* what,
                              gint frame) {
  GstMapInfo a, e;
  gsize i = 0;
  fail_unless(gst_buffer_map(actual, &a, GST_MAP_READ));
  fail_unless(gst_buffer_map(expected, &e, GST_MAP_READ));
  fail_unless_equals_uint64(a.size, e.size);
  while (i < a.size && a.data[i] == e.data[i]) ++i;
  fail_unless(i == a.size, "%s, frame %d: byte %" G_GSIZE_FORMAT " is %u, expected %u", what, frame,
              i, i < a.size ? a.data[i] : 0, i < a.size ? e.data[i] : 0);
  gst_buffer_unmap(actual, &a);
  gst_buffer_unmap(expected, &e);
}

static gchar* caps_string(GstVideoFormat format, gint width, gint height) {
  return g_strdup_printf("video/x-raw,format=%s,width=%d,height=%d,framerate=25/1",
                         gst_video_format_to_string(format), width, height);
}

static GstHarness* harness_for(const gchar* element_description, GstVideoFormat format, gint width,
                               gint height) {
  GstHarness* harness = gst_harness_new_parse(element_description);
  gchar* caps = caps_string(format, width, height);
  gst_harness_set_src_caps_str(harness, caps);
  g_free(caps);
  return harness;
}

/* The style of the element named s in the harness. */
static gint element_style(GstHarness* harness) {
  GstElement* element = gst_bin_get_by_name(GST_BIN(harness->element), "s");
  gint style;
  fail_unless(element != NULL);
  g_object_get(element, "style", &style, NULL);
  gst_object_unref(element);
  return style;
}

/* Pushes frames first ... first + count - 1 of the clip through the harness and checks each
 * against what the reference makes of it in the element's style. */
static void run_frames(GstHarness* harness, Reference* reference, GstVideoFormat format,
                       const Layout* layout, gint width, gint height, gint first, gint count,
                       const gchar* what) {
  for (gint k = first; k < first + count; ++k) {
    Picture picture = clip_picture(k, width, height);
    GstBuffer* input = make_buffer(&picture, format, layout);
    GstBuffer* expected = gst_buffer_copy_deep(input);
    GstVideoInfo info = buffer_info(format, width, height, layout);
    GstBuffer* output;
    GstMemory* memory = gst_buffer_peek_memory(input, 0);
    reference_stylize(reference, &picture, element_style(harness));
    write_picture(expected, &info, &picture);
    GST_BUFFER_PTS(input) = k * FRAME_DURATION;
    output = gst_harness_push_and_pull(harness, input);
    fail_unless(output != NULL, "%s: no output for frame %d", what, k);
    /* In place: the frame comes back in the memory it went in with. */
    fail_unless(gst_buffer_n_memory(output) == 1 && gst_buffer_peek_memory(output, 0) == memory,
                "%s, frame %d: the output is not the input's memory", what, k);
    assert_same_bytes(output, expected, what, k);
    gst_buffer_unref(output);
    gst_buffer_unref(expected);
    picture_free(&picture);
  }
}

/* ------------------------------------------------------------------ formats and layouts */

typedef struct {
  GstVideoFormat format;
  gint width;
  gint height;
  Layout layout;
} FrameCase;

static const FrameCase kFormatCases[] = {
    {GST_VIDEO_FORMAT_I420, 320, 240, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_YV12, 320, 240, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV12, 320, 240, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV21, 320, 240, {{0, 0, 0}, 0}},
    /* Rows longer than the picture, planes apart: the strides a camera or a decoder gives. */
    {GST_VIDEO_FORMAT_I420, 320, 240, {{64, 32, 32}, 96}},
    {GST_VIDEO_FORMAT_YV12, 320, 240, {{13, 7, 7}, 5}},
    {GST_VIDEO_FORMAT_NV12, 320, 240, {{64, 64, 0}, 128}},
    {GST_VIDEO_FORMAT_NV21, 320, 240, {{3, 1, 0}, 1}},
    /* Chroma planes of different strides, which one image description cannot hold. */
    {GST_VIDEO_FORMAT_I420, 320, 240, {{0, 16, 48}, 0}},
    {GST_VIDEO_FORMAT_YV12, 160, 120, {{8, 0, 4}, 3}},
};

static gchar* describe_case(const FrameCase* c) {
  return g_strdup_printf("%s %dx%d, row extras %d/%d/%d, gap %d",
                         gst_video_format_to_string(c->format), c->width, c->height,
                         c->layout.row_extra[0], c->layout.row_extra[1], c->layout.row_extra[2],
                         c->layout.gap);
}

static void run_case(const FrameCase* c, gint frames) {
  gchar* what = describe_case(c);
  GstHarness* harness = harness_for("stylizetamro name=s style=3", c->format, c->width, c->height);
  Reference reference = reference_new(c->width, c->height, NULL);
  run_frames(harness, &reference, c->format, &c->layout, c->width, c->height, 0, frames, what);
  reference_free(&reference);
  gst_harness_teardown(harness);
  g_free(what);
}

GST_START_TEST(test_formats_match_library) {
  for (gsize i = 0; i < G_N_ELEMENTS(kFormatCases); ++i) run_case(&kFormatCases[i], 4);
}
GST_END_TEST;

/* Sides that are not multiples of 8 x 4, odd ones too (chroma planes of (side + 1) / 2). */
static const FrameCase kOddSizeCases[] = {
    {GST_VIDEO_FORMAT_I420, 317, 237, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV21, 317, 237, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV12, 318, 238, {{5, 3, 0}, 2}},
    {GST_VIDEO_FORMAT_YV12, 313, 240, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_I420, 320, 239, {{1, 1, 1}, 0}},
    {GST_VIDEO_FORMAT_I420, 1, 1, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV21, 7, 3, {{0, 0, 0}, 0}},
    {GST_VIDEO_FORMAT_NV12, 9, 5, {{2, 2, 0}, 1}},
};

GST_START_TEST(test_sizes_off_the_grid) {
  for (gsize i = 0; i < G_N_ELEMENTS(kOddSizeCases); ++i) run_case(&kOddSizeCases[i], 3);
}
GST_END_TEST;

/* Packed RGB formats, through the library's RGB entry: each frame as a context's sty_process_rgb
 * makes it in place from the same bytes, the X or alpha byte and the row padding as they were. */
typedef struct {
  GstVideoFormat format;
  int library_format;
  gint width;
  gint height;
  gint row_extra; /* bytes after each row: with a video meta when not 0 */
} RgbCase;

static const RgbCase kRgbCases[] = {
    {GST_VIDEO_FORMAT_RGB, STY_RGB24, 320, 240, 0}, {GST_VIDEO_FORMAT_BGR, STY_BGR24, 317, 237, 5},
    {GST_VIDEO_FORMAT_RGBA, STY_RGBA, 320, 240, 0}, {GST_VIDEO_FORMAT_BGRA, STY_BGRA, 161, 121, 12},
    {GST_VIDEO_FORMAT_ARGB, STY_ARGB, 320, 240, 0}, {GST_VIDEO_FORMAT_ABGR, STY_ABGR, 7, 3, 0},
    {GST_VIDEO_FORMAT_RGBx, STY_RGBA, 317, 237, 0}, {GST_VIDEO_FORMAT_BGRx, STY_BGRA, 320, 240, 8},
    {GST_VIDEO_FORMAT_xRGB, STY_ARGB, 318, 238, 0}, {GST_VIDEO_FORMAT_xBGR, STY_ABGR, 1, 1, 4},
};

/* Frame k of the clip as packed pixels of pixel_bytes: the luma, the two chroma samples over it and
 * a pattern for a fourth byte, a real picture whatever the format calls its bytes. */
static guint8* rgb_pixels(gint k, gint width, gint height, gint pixel_bytes) {
  Picture picture = clip_picture(k, width, height);
  guint8* pixels = g_malloc((gsize)width * height * pixel_bytes);
  for (gint y = 0; y < height; ++y) {
    for (gint x = 0; x < width; ++x) {
      const gsize chroma = (gsize)(y / 2) * chroma_side(width) + x / 2;
      const guint8 bytes[4] = {picture.y[(gsize)y * width + x], picture.u[chroma],
                               picture.v[chroma], (guint8)(x * 7 + y)};
      memcpy(pixels + ((gsize)y * width + x) * pixel_bytes, bytes, pixel_bytes);
    }
  }
  picture_free(&picture);
  return pixels;
}

/* A buffer of the case's layout holding the pixels, every other byte GUARD_BYTE. */
static GstBuffer* rgb_buffer(const RgbCase* c, const guint8* pixels, gint pixel_bytes) {
  GstVideoInfo info;
  GstBuffer* buffer;
  GstMapInfo map;
  gst_video_info_set_format(&info, c->format, c->width, c->height);
  info.stride[0] += c->row_extra;
  info.size = (gsize)info.stride[0] * c->height;
  buffer = gst_buffer_new_allocate(NULL, info.size, NULL);
  if (c->row_extra != 0) {
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, c->format, c->width,
                                   c->height, 1, info.offset, info.stride);
  }
  fail_unless(gst_buffer_map(buffer, &map, GST_MAP_WRITE));
  memset(map.data, GUARD_BYTE, map.size);
  for (gint y = 0; y < c->height; ++y) {
    memcpy(map.data + (gsize)y * info.stride[0], pixels + (gsize)y * c->width * pixel_bytes,
           (gsize)c->width * pixel_bytes);
  }
  gst_buffer_unmap(buffer, &map);
  return buffer;
}

GST_START_TEST(test_rgb_formats_match_library) {
  for (gsize i = 0; i < G_N_ELEMENTS(kRgbCases); ++i) {
    const RgbCase* c = &kRgbCases[i];
    const gint pixel_bytes = c->library_format <= STY_BGR24 ? 3 : 4;
    GstHarness* harness =
        harness_for("stylizetamro name=s style=7", c->format, c->width, c->height);
    int status = STY_OK;
    StyContext* reference = sty_create(c->width, c->height, NULL, &status);
    fail_unless(reference != NULL, "sty_create: %s", sty_status_text(status));
    for (gint k = 0; k < 3; ++k) {
      guint8* pixels = rgb_pixels(k, c->width, c->height, pixel_bytes);
      GstBuffer* input = rgb_buffer(c, pixels, pixel_bytes);
      StyRgbImage image = {c->width,          c->height, pixels, c->width * pixel_bytes,
                           c->library_format, 0};
      GstBuffer* expected;
      GstBuffer* output;
      gchar* what = g_strdup_printf("%s %dx%d, row extra %d", gst_video_format_to_string(c->format),
                                    c->width, c->height, c->row_extra);
      status = sty_process_rgb(reference, &image, &image, 7);
      fail_unless(status == STY_OK, "sty_process_rgb: %s", sty_status_text(status));
      expected = rgb_buffer(c, pixels, pixel_bytes);
      output = gst_harness_push_and_pull(harness, input);
      fail_unless(output != NULL, "%s: no output", what);
      assert_same_bytes(output, expected, what, k);
      gst_buffer_unref(output);
      gst_buffer_unref(expected);
      g_free(pixels);
      g_free(what);
    }
    sty_destroy(reference);
    gst_harness_teardown(harness);
  }
}
GST_END_TEST;

/* ------------------------------------------------------------------ several elements */

/* Two elements in a row: the second stylizes what the first made, each with a context of its
 * own. */
GST_START_TEST(test_two_elements_in_a_row) {
  GstHarness* harness = harness_for("stylizetamro style=1 ! stylizetamro name=s style=5",
                                    GST_VIDEO_FORMAT_NV21, 320, 240);
  Reference first = reference_new(320, 240, NULL);
  Reference second = reference_new(320, 240, NULL);
  const Layout* layout = &kDefaultLayout;
  for (gint k = 0; k < 5; ++k) {
    Picture picture = clip_picture(k, 320, 240);
    GstBuffer* input = make_buffer(&picture, GST_VIDEO_FORMAT_NV21, layout);
    GstBuffer* output;
    Picture result;
    reference_stylize(&first, &picture, 1);
    reference_stylize(&second, &picture, 5);
    output = gst_harness_push_and_pull(harness, input);
    result = read_picture(output, GST_VIDEO_FORMAT_NV21, 320, 240);
    fail_unless(pictures_equal(&result, &picture), "frame %d differs from two contexts in a row",
                k);
    picture_free(&result);
    picture_free(&picture);
    gst_buffer_unref(output);
  }
  reference_free(&first);
  reference_free(&second);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* Elements of different sizes and formats on threads of their own at the same time. */
typedef struct {
  FrameCase frame;
  gint style;
  GstHarness* harness;
  Picture outputs[6];
} Stream;

static gpointer run_stream(gpointer data) {
  Stream* stream = data;
  for (gint k = 0; k < (gint)G_N_ELEMENTS(stream->outputs); ++k) {
    Picture picture = clip_picture(k, stream->frame.width, stream->frame.height);
    GstBuffer* output = gst_harness_push_and_pull(
        stream->harness, make_buffer(&picture, stream->frame.format, &stream->frame.layout));
    stream->outputs[k] =
        read_picture(output, stream->frame.format, stream->frame.width, stream->frame.height);
    gst_buffer_unref(output);
    picture_free(&picture);
  }
  return NULL;
}

GST_START_TEST(test_elements_on_threads) {
  Stream streams[3] = {
      {.frame = {GST_VIDEO_FORMAT_NV21, 320, 240, {{0, 0, 0}, 0}}, .style = 2},
      {.frame = {GST_VIDEO_FORMAT_I420, 317, 237, {{4, 2, 2}, 8}}, .style = 6},
      {.frame = {GST_VIDEO_FORMAT_NV12, 320, 240, {{0, 0, 0}, 0}}, .style = 8},
  };
  GThread* threads[G_N_ELEMENTS(streams)];
  for (gsize i = 0; i < G_N_ELEMENTS(streams); ++i) {
    gchar* description = g_strdup_printf("stylizetamro style=%d", streams[i].style);
    streams[i].harness = harness_for(description, streams[i].frame.format, streams[i].frame.width,
                                     streams[i].frame.height);
    g_free(description);
  }
  for (gsize i = 0; i < G_N_ELEMENTS(streams); ++i)
    threads[i] = g_thread_new("stream", run_stream, &streams[i]);
  for (gsize i = 0; i < G_N_ELEMENTS(streams); ++i) g_thread_join(threads[i]);

  for (gsize i = 0; i < G_N_ELEMENTS(streams); ++i) {
    Stream* stream = &streams[i];
    Reference reference = reference_new(stream->frame.width, stream->frame.height, NULL);
    for (gint k = 0; k < (gint)G_N_ELEMENTS(stream->outputs); ++k) {
      Picture picture = clip_picture(k, stream->frame.width, stream->frame.height);
      reference_stylize(&reference, &picture, stream->style);
      fail_unless(pictures_equal(&stream->outputs[k], &picture), "stream %d, frame %d differs",
                  (int)i, k);
      picture_free(&picture);
      picture_free(&stream->outputs[k]);
    }
    reference_free(&reference);
    gst_harness_teardown(stream->harness);
  }
}
GST_END_TEST;

/* ------------------------------------------------------------------ while playing */

/* The style set between frames applies from the next frame on; the frame memory goes on. */
GST_START_TEST(test_style_change_while_playing) {
  static const gint styles[] = {0, 0, 4, 4, 8, 1};
  GstHarness* harness = harness_for("stylizetamro name=s", GST_VIDEO_FORMAT_I420, 320, 240);
  GstElement* element = gst_bin_get_by_name(GST_BIN(harness->element), "s");
  Reference reference = reference_new(320, 240, NULL);
  for (gint k = 0; k < (gint)G_N_ELEMENTS(styles); ++k) {
    g_object_set(element, "style", styles[k], NULL);
    run_frames(harness, &reference, GST_VIDEO_FORMAT_I420, &kDefaultLayout, 320, 240, k, 1,
               "style change");
  }
  gst_object_unref(element);
  reference_free(&reference);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* A control source steps the style at given stream times. */
GST_START_TEST(test_style_from_control_source) {
  GstHarness* harness = harness_for("stylizetamro name=s", GST_VIDEO_FORMAT_NV12, 320, 240);
  GstElement* element = gst_bin_get_by_name(GST_BIN(harness->element), "s");
  GstControlSource* source = gst_interpolation_control_source_new();
  GstTimedValueControlSource* steps = GST_TIMED_VALUE_CONTROL_SOURCE(source);
  Reference reference = reference_new(320, 240, NULL);
  g_object_set(source, "mode", GST_INTERPOLATION_MODE_NONE, NULL);
  gst_timed_value_control_source_set(steps, 0, 2.0);
  gst_timed_value_control_source_set(steps, 2 * FRAME_DURATION, 7.0);
  gst_timed_value_control_source_set(steps, 4 * FRAME_DURATION, 5.0);
  fail_unless(gst_object_add_control_binding(
      GST_OBJECT(element),
      gst_direct_control_binding_new_absolute(GST_OBJECT(element), "style", source)));
  for (gint k = 0; k < 6; ++k) {
    static const gint expected_styles[] = {2, 2, 7, 7, 5, 5};
    Picture picture = clip_picture(k, 320, 240);
    GstBuffer* input = make_buffer(&picture, GST_VIDEO_FORMAT_NV12, &kDefaultLayout);
    GstBuffer* output;
    Picture result;
    gint style;
    GST_BUFFER_PTS(input) = k * FRAME_DURATION;
    output = gst_harness_push_and_pull(harness, input);
    g_object_get(element, "style", &style, NULL);
    fail_unless_equals_int(style, expected_styles[k]);
    reference_stylize(&reference, &picture, expected_styles[k]);
    result = read_picture(output, GST_VIDEO_FORMAT_NV12, 320, 240);
    fail_unless(pictures_equal(&result, &picture), "frame %d is not in style %d", k,
                expected_styles[k]);
    picture_free(&result);
    picture_free(&picture);
    gst_buffer_unref(output);
  }
  gst_object_unref(source);
  gst_object_unref(element);
  reference_free(&reference);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* A flush (a seek) starts the frame memory afresh: the next frame is what a new context makes. */
GST_START_TEST(test_flush_forgets_previous_frames) {
  GstHarness* harness = harness_for("stylizetamro name=s style=3", GST_VIDEO_FORMAT_NV21, 320, 240);
  Reference continuing = reference_new(320, 240, NULL);
  Reference fresh = reference_new(320, 240, NULL);
  Reference again = reference_new(320, 240, NULL);
  Picture carried = clip_picture(3, 320, 240);
  Picture restarted = clip_picture(3, 320, 240);
  GstSegment segment;
  run_frames(harness, &continuing, GST_VIDEO_FORMAT_NV21, &kDefaultLayout, 320, 240, 0, 3,
             "before the flush");
  fail_unless(gst_harness_push_event(harness, gst_event_new_flush_start()));
  fail_unless(gst_harness_push_event(harness, gst_event_new_flush_stop(TRUE)));
  gst_segment_init(&segment, GST_FORMAT_TIME);
  fail_unless(gst_harness_push_event(harness, gst_event_new_segment(&segment)));
  run_frames(harness, &fresh, GST_VIDEO_FORMAT_NV21, &kDefaultLayout, 320, 240, 3, 1,
             "after the flush");

  /* The test means something only if carrying on would have given another frame. */
  reference_stylize(&continuing, &carried, 3);
  reference_stylize(&again, &restarted, 3);
  fail_if(pictures_equal(&carried, &restarted), "frame 3 is the same with and without memory");
  picture_free(&carried);
  picture_free(&restarted);
  reference_free(&continuing);
  reference_free(&fresh);
  reference_free(&again);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* New caps of another size and format in mid-stream: a context of the new size, from a fresh
 * start. */
GST_START_TEST(test_new_size_in_mid_stream) {
  GstHarness* harness = harness_for("stylizetamro name=s style=2", GST_VIDEO_FORMAT_I420, 320, 240);
  Reference large = reference_new(320, 240, NULL);
  Reference small = reference_new(157, 118, NULL);
  run_frames(harness, &large, GST_VIDEO_FORMAT_I420, &kDefaultLayout, 320, 240, 0, 2, "320x240");
  gst_harness_set_src_caps_str(harness,
                               "video/x-raw,format=NV12,width=157,height=118,framerate=25/1");
  run_frames(harness, &small, GST_VIDEO_FORMAT_NV12, &kDefaultLayout, 157, 118, 2, 3, "157x118");
  reference_free(&large);
  reference_free(&small);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* ------------------------------------------------------------------ options and failures */

/* The error the element posted, with its message, and its debug text where debug is not NULL;
 * NULL when none. */
static GError* posted_error_with_debug(GstBus* bus, gchar** debug) {
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  GError* error = NULL;
  if (message == NULL) return NULL;
  gst_message_parse_error(message, &error, debug);
  gst_message_unref(message);
  return error;
}

static GError* posted_error(GstBus* bus) { return posted_error_with_debug(bus, NULL); }

/* Caps the element may refuse: pushed without asserting that they were taken. */
static void offer_caps(GstHarness* harness, const gchar* caps_string) {
  GstCaps* caps = gst_caps_from_string(caps_string);
  GstSegment segment;
  gst_harness_push_event(harness, gst_event_new_caps(caps));
  gst_caps_unref(caps);
  gst_segment_init(&segment, GST_FORMAT_TIME);
  gst_harness_push_event(harness, gst_event_new_segment(&segment));
}

static GstBus* watch_bus(GstHarness* harness) {
  GstBus* bus = gst_bus_new();
  gst_element_set_bus(harness->element, bus);
  return bus;
}

/* Drops the messages left on the bus: each holds the element that posted it, which holds the
 * bus. */
static void release_bus(GstBus* bus) {
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);
}

static void assert_error_says(GstBus* bus, int status) {
  GError* error = posted_error(bus);
  fail_unless(error != NULL, "no element error for \"%s\"", sty_status_text(status));
  fail_unless(strstr(error->message, sty_status_text(status)) != NULL,
              "the error \"%s\" does not give the library's reason \"%s\"", error->message,
              sty_status_text(status));
  g_error_free(error);
}

/* steady, threads and refine go to the context as they are: frames as the library makes them
 * with the same options, or, where the library refuses the options, an element error with its
 * reason. */
GST_START_TEST(test_options_reach_the_context) {
  static const struct {
    gboolean steady;
    gint threads;
    gboolean refine;
  } cases[] = {{TRUE, 1, FALSE},   {FALSE, 4, FALSE}, {TRUE, 3, FALSE},
               {FALSE, 16, FALSE}, {FALSE, 1, TRUE},  {TRUE, 2, TRUE}};
  for (gsize i = 0; i < G_N_ELEMENTS(cases); ++i) {
    gchar* description = g_strdup_printf(
        "stylizetamro name=s style=6 steady=%s threads=%d refine=%s",
        cases[i].steady ? "true" : "false", cases[i].threads, cases[i].refine ? "true" : "false");
    GstHarness* harness = gst_harness_new_parse(description);
    GstBus* bus = watch_bus(harness);
    StyOptions options;
    int status = STY_OK;
    StyContext* probe;
    sty_options_init(&options);
    options.steady = cases[i].steady;
    options.threads = cases[i].threads;
    options.refine = cases[i].refine;
    probe = sty_create(320, 240, &options, &status);
    if (probe == NULL) {
      offer_caps(harness, "video/x-raw,format=I420,width=320,height=240,framerate=25/1");
      Picture picture = clip_picture(0, 320, 240);
      fail_unless_equals_int(
          gst_harness_push(harness, make_buffer(&picture, GST_VIDEO_FORMAT_I420, &kDefaultLayout)),
          GST_FLOW_NOT_NEGOTIATED);
      assert_error_says(bus, status);
      picture_free(&picture);
    } else {
      Reference reference = reference_new(320, 240, &options);
      sty_destroy(probe);
      gst_harness_set_src_caps_str(harness,
                                   "video/x-raw,format=I420,width=320,height=240,framerate=25/1");
      run_frames(harness, &reference, GST_VIDEO_FORMAT_I420, &kDefaultLayout, 320, 240, 0, 4,
                 description);
      reference_free(&reference);
    }
    release_bus(bus);
    gst_harness_teardown(harness);
    g_free(description);
  }
}
GST_END_TEST;

/* A picture beyond the library's limit fails at the caps, with the library's reason. */
GST_START_TEST(test_too_large_is_an_error) {
  GstHarness* harness = gst_harness_new_parse("stylizetamro");
  GstBus* bus = watch_bus(harness);
  offer_caps(harness, "video/x-raw,format=NV21,width=8192,height=8192,framerate=25/1");
  fail_unless_equals_int(gst_harness_push(harness, gst_buffer_new_allocate(NULL, 16, NULL)),
                         GST_FLOW_NOT_NEGOTIATED);
  assert_error_says(bus, STY_ERR_BAD_SIZE);
  release_bus(bus);
  gst_harness_teardown(harness);
}
GST_END_TEST;

/* A buffer of the format's default layout holding frame 0 of the clip. */
static GstBuffer* clip_buffer(GstVideoFormat format, gint width, gint height) {
  GstVideoInfo info;
  gst_video_info_set_format(&info, format, width, height);
  if (GST_VIDEO_INFO_IS_RGB(&info)) {
    const RgbCase c = {format, 0, width, height, 0};
    const gint pixel_bytes = GST_VIDEO_INFO_COMP_PSTRIDE(&info, 0);
    guint8* pixels = rgb_pixels(0, width, height, pixel_bytes);
    GstBuffer* buffer = rgb_buffer(&c, pixels, pixel_bytes);
    g_free(pixels);
    return buffer;
  }
  Picture picture = clip_picture(0, width, height);
  GstBuffer* buffer = make_buffer(&picture, format, &kDefaultLayout);
  picture_free(&picture);
  return buffer;
}

/* A video meta whose first stride the buffer cannot hold: an error that says so in words and
 * names the plane, the buffer's bytes untouched (neither read past its end nor passed on as if
 * stylized). */
GST_START_TEST(test_buffer_too_small_for_its_strides) {
  static const struct {
    GstVideoFormat format;
    gint width;
    gint height;
    const gchar* plane; /* as the details name it */
  } cases[] = {{GST_VIDEO_FORMAT_I420, 320, 240, "Y plane"},
               {GST_VIDEO_FORMAT_NV12, 317, 237, "Y plane"},
               {GST_VIDEO_FORMAT_BGRx, 317, 237, "BGRx plane"},
               {GST_VIDEO_FORMAT_RGB, 7, 3, "RGB plane"}};
  for (gsize i = 0; i < G_N_ELEMENTS(cases); ++i) {
    GstHarness* harness =
        harness_for("stylizetamro", cases[i].format, cases[i].width, cases[i].height);
    GstBus* bus = watch_bus(harness);
    GstBuffer* buffer = clip_buffer(cases[i].format, cases[i].width, cases[i].height);
    GstVideoInfo info;
    GError* error;
    gchar* debug = NULL;
    gst_video_info_set_format(&info, cases[i].format, cases[i].width, cases[i].height);
    info.stride[0] *= 2;
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, cases[i].format,
                                   cases[i].width, cases[i].height, GST_VIDEO_INFO_N_PLANES(&info),
                                   info.offset, info.stride);
    fail_unless_equals_int(gst_harness_push(harness, buffer), GST_FLOW_ERROR);
    error = posted_error_with_debug(bus, &debug);
    fail_unless(error != NULL, "case %d: no element error", (int)i);
    fail_unless(strstr(error->message, sty_status_text(STY_ERR_BUFFER_TOO_SMALL)) != NULL,
                "case %d: the error \"%s\" does not give the library's reason", (int)i,
                error->message);
    /* The details say which plane and by how much, in words, not as a status number. */
    fail_unless(debug != NULL && strstr(debug, cases[i].plane) != NULL &&
                    strstr(debug, "bytes") != NULL && strstr(debug, "-9") == NULL,
                "case %d: the details \"%s\" do not say what is wrong with the %s", (int)i, debug,
                cases[i].plane);
    g_error_free(error);
    g_free(debug);
    fail_unless_equals_int(gst_harness_buffers_received(harness), 0);
    release_bus(bus);
    gst_harness_teardown(harness);
  }
}
GST_END_TEST;

/* Buffers that do not hold a frame of the caps: each fails the stream with an element error that
 * says what is wrong, and nothing comes out (neither read past the buffer nor passed on as if
 * stylized). */
typedef enum { SHORT_BUFFER, PLANE_BEYOND_BUFFER, META_SMALLER_THAN_CAPS, META_OTHER_FORMAT } Fault;

static GstBuffer* faulty_buffer(Fault fault, GstVideoFormat format, gint width, gint height) {
  Picture picture = clip_picture(0, width, height);
  GstBuffer* buffer = make_buffer(&picture, format, &kDefaultLayout);
  GstVideoInfo info;
  picture_free(&picture);
  gst_video_info_set_format(&info, format, width, height);
  switch (fault) {
    case SHORT_BUFFER:
      gst_buffer_resize(buffer, 0, (gssize)info.size - 1);
      break;
    case PLANE_BEYOND_BUFFER:
      info.offset[GST_VIDEO_INFO_N_PLANES(&info) - 1] = info.size + 64;
      gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, width, height,
                                     GST_VIDEO_INFO_N_PLANES(&info), info.offset, info.stride);
      break;
    case META_SMALLER_THAN_CAPS:
      gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, width, height - 4,
                                     GST_VIDEO_INFO_N_PLANES(&info), info.offset, info.stride);
      break;
    case META_OTHER_FORMAT:
      /* YV12 and I420 have the same planes: only the order of the chroma differs. */
      gst_buffer_add_video_meta_full(
          buffer, GST_VIDEO_FRAME_FLAG_NONE,
          format == GST_VIDEO_FORMAT_I420 ? GST_VIDEO_FORMAT_YV12 : GST_VIDEO_FORMAT_I420, width,
          height, GST_VIDEO_INFO_N_PLANES(&info), info.offset, info.stride);
      break;
  }
  return buffer;
}

GST_START_TEST(test_buffers_unlike_the_caps) {
  static const struct {
    Fault fault;
    GstVideoFormat format;
    gint width;
    gint height;
    const gchar* says; /* in the error's message */
  } cases[] = {
      {SHORT_BUFFER, GST_VIDEO_FORMAT_I420, 320, 240, "115199 bytes"},
      {SHORT_BUFFER, GST_VIDEO_FORMAT_NV21, 317, 237, "bytes"},
      {PLANE_BEYOND_BUFFER, GST_VIDEO_FORMAT_I420, 320, 240, "plane"},
      {PLANE_BEYOND_BUFFER, GST_VIDEO_FORMAT_NV12, 320, 240, "plane"},
      {META_SMALLER_THAN_CAPS, GST_VIDEO_FORMAT_I420, 320, 240, "320x236"},
      {META_SMALLER_THAN_CAPS, GST_VIDEO_FORMAT_NV12, 157, 118, "157x114"},
      {META_OTHER_FORMAT, GST_VIDEO_FORMAT_I420, 320, 240, "YV12"},
      {META_OTHER_FORMAT, GST_VIDEO_FORMAT_YV12, 320, 240, "I420"},
  };
  for (gsize i = 0; i < G_N_ELEMENTS(cases); ++i) {
    GstHarness* harness =
        harness_for("stylizetamro", cases[i].format, cases[i].width, cases[i].height);
    GstBus* bus = watch_bus(harness);
    GError* error;
    fail_unless_equals_int(
        gst_harness_push(harness, faulty_buffer(cases[i].fault, cases[i].format, cases[i].width,
                                                cases[i].height)),
        GST_FLOW_ERROR);
    error = posted_error(bus);
    fail_unless(error != NULL, "case %d: no element error", (int)i);
    fail_unless(strstr(error->message, cases[i].says) != NULL,
                "case %d: the error \"%s\" does not say \"%s\"", (int)i, error->message,
                cases[i].says);
    g_error_free(error);
    fail_unless_equals_int(gst_harness_buffers_received(harness), 0);
    release_bus(bus);
    gst_harness_teardown(harness);
  }
}
GST_END_TEST;

static Suite* stylizetamro_suite(void) {
  Suite* suite = suite_create("stylizetamro");
  TCase* frames = tcase_create("frames");
  TCase* playing = tcase_create("playing");
  TCase* errors = tcase_create("errors");
  if (!GST_ELEMENT_REGISTER(stylizetamro, NULL)) g_error("cannot register stylizetamro");
  load_clip();

  tcase_set_timeout(frames, 300);
  tcase_add_test(frames, test_formats_match_library);
  tcase_add_test(frames, test_sizes_off_the_grid);
  tcase_add_test(frames, test_rgb_formats_match_library);
  tcase_add_test(frames, test_two_elements_in_a_row);
  tcase_add_test(frames, test_elements_on_threads);
  tcase_set_timeout(playing, 300);
  tcase_add_test(playing, test_style_change_while_playing);
  tcase_add_test(playing, test_style_from_control_source);
  tcase_add_test(playing, test_flush_forgets_previous_frames);
  tcase_add_test(playing, test_new_size_in_mid_stream);
  tcase_set_timeout(errors, 300);
  tcase_add_test(errors, test_options_reach_the_context);
  tcase_add_test(errors, test_too_large_is_an_error);
  tcase_add_test(errors, test_buffer_too_small_for_its_strides);
  tcase_add_test(errors, test_buffers_unlike_the_caps);
  suite_add_tcase(suite, frames);
  suite_add_tcase(suite, playing);
  suite_add_tcase(suite, errors);
  return suite;
}

GST_CHECK_MAIN(stylizetamro)
