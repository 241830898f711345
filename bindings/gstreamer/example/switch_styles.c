/* Plays video through the stylizetamro element and steps its style once a second while it plays,
 * as an application's button would: g_object_set on the element from the main loop.
 *   switch_styles                  a moving test picture on the screen
 *   switch_styles IN.y4m OUT.y4m   a Y4M file, at its own frame rate, into another
 * The plugin must be where GStreamer finds it (GST_PLUGIN_PATH, see README.md). */
#include <gst/gst.h>

typedef struct {
  GMainLoop* loop;
  GstElement* cartoon;
  gint style_count;
  gboolean failed;
} App;

static gboolean next_style(gpointer data) {
  App* app = data;
  gint style;
  g_object_get(app->cartoon, "style", &style, NULL);
  style = (style + 1) % app->style_count;
  g_object_set(app->cartoon, "style", style, NULL);
  g_print("style %d\n", style);
  return G_SOURCE_CONTINUE;
}

static gboolean on_message(GstBus* bus, GstMessage* message, gpointer data) {
  App* app = data;
  (void)bus;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* error = NULL;
    gchar* details = NULL;
    gst_message_parse_error(message, &error, &details);
    g_printerr("switch_styles: %s\n%s\n", error->message, details != NULL ? details : "");
    g_error_free(error);
    g_free(details);
    app->failed = TRUE;
    g_main_loop_quit(app->loop);
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    g_main_loop_quit(app->loop);
  }
  return G_SOURCE_CONTINUE;
}

/* Sets the location of the pipeline's element of that name. */
static void set_location(GstElement* pipeline, const gchar* name, const gchar* location) {
  GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
  g_object_set(element, "location", location, NULL);
  gst_object_unref(element);
}

int main(int argc, char** argv) {
  App app = {NULL, NULL, 0, FALSE};
  GstElement* pipeline;
  GstBus* bus;
  GParamSpecInt* style;
  GError* error = NULL;

  gst_init(&argc, &argv);
  if (argc != 1 && argc != 3) {
    g_printerr("usage: switch_styles [IN.y4m OUT.y4m]\n");
    return 2;
  }
  /* identity sync=true plays the file at its frame rate, as a camera would deliver it. */
  pipeline = gst_parse_launch(
      argc == 3 ? "filesrc name=in ! y4mdec ! identity sync=true ! stylizetamro name=cartoon ! "
                  "y4menc ! filesink name=out"
                : "videotestsrc pattern=ball ! video/x-raw,width=640,height=480 ! "
                  "stylizetamro name=cartoon ! videoconvert ! autovideosink",
      &error);
  if (pipeline == NULL) {
    g_printerr("switch_styles: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  if (argc == 3) {
    set_location(pipeline, "in", argv[1]);
    set_location(pipeline, "out", argv[2]);
  }

  app.loop = g_main_loop_new(NULL, FALSE);
  app.cartoon = gst_bin_get_by_name(GST_BIN(pipeline), "cartoon");
  /* The styles are 0 ... maximum of the property. */
  style = G_PARAM_SPEC_INT(g_object_class_find_property(G_OBJECT_GET_CLASS(app.cartoon), "style"));
  app.style_count = style->maximum + 1;
  bus = gst_element_get_bus(pipeline);
  gst_bus_add_watch(bus, on_message, &app);
  g_timeout_add(1000, next_style, &app);

  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    /* The reason is on the bus, such as a file that cannot be opened. */
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (message != NULL) {
      on_message(bus, message, &app);
      gst_message_unref(message);
    }
    app.failed = TRUE;
  } else {
    g_main_loop_run(app.loop);
  }

  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_bus_remove_watch(bus);
  gst_object_unref(bus);
  gst_object_unref(app.cartoon);
  gst_object_unref(pipeline);
  g_main_loop_unref(app.loop);
  return app.failed ? 1 : 0;
}
