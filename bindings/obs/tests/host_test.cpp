// The module inside libobs as OBS Studio runs it: OBS started with its OpenGL renderer (under Xvfb,
// with Mesa's software OpenGL), the module loaded from the build tree, an async source of this test
// feeding clip frames one at a time, the Cartoon filter on it and a probe filter after it. Every
// frame the probe sees must be what a context of the library makes of the same pictures.
#include <gtest/gtest.h>
#include <obs-module.h>
#include <obs-nix-platform.h>
#include <obs.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "frames.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace {

using namespace sty::obs_test;

// What the probe saw of the last frame, after the filters before it.
struct Probe {
  std::mutex mutex;
  std::condition_variable seen;
  int frames = 0;
  video_format format = VIDEO_FORMAT_NONE;
  uint64_t timestamp = 0;
  std::vector<std::vector<uint8_t>> planes;
};
Probe probe;

obs_source_frame* probe_filter_video(void*, obs_source_frame* frame) {
  std::lock_guard<std::mutex> lock(probe.mutex);
  probe.planes =
      visible_bytes(frame->format, frame->width, frame->height, frame->data, frame->linesize);
  probe.format = frame->format;
  probe.timestamp = frame->timestamp;
  ++probe.frames;
  probe.seen.notify_all();
  return frame;
}

obs_source_info probe_filter_info() {
  obs_source_info info{};
  info.id = "sty_test_probe";
  info.type = OBS_SOURCE_TYPE_FILTER;
  info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
  info.get_name = [](void*) { return "Probe"; };
  info.create = [](obs_data_t*, obs_source_t*) -> void* { return &probe; };
  info.destroy = [](void*) {};
  info.filter_video = probe_filter_video;
  return info;
}

// An async source whose frames the test pushes with obs_source_output_video.
obs_source_info clip_source_info() {
  obs_source_info info{};
  info.id = "sty_test_clip";
  info.type = OBS_SOURCE_TYPE_INPUT;
  info.output_flags = OBS_SOURCE_ASYNC_VIDEO;
  info.get_name = [](void*) { return "Clip"; };
  info.create = [](obs_data_t*, obs_source_t* source) -> void* { return source; };
  info.destroy = [](void*) {};
  return info;
}

// Only OBS's warnings and errors reach the test's output.
void quiet_log(int level, const char* format, va_list args, void*) {
  if (level > LOG_WARNING) return;
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
}

class ObsHost : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_set_log_handler(quiet_log, nullptr);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display: run under xvfb-run";
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display_);
    ASSERT_TRUE(obs_startup("en-US", nullptr, nullptr));
    obs_video_info video{};
    video.graphics_module = "libobs-opengl";
    video.fps_num = 30;
    video.fps_den = 1;
    video.base_width = video.output_width = 320;
    video.base_height = video.output_height = 240;
    video.output_format = VIDEO_FORMAT_NV12;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_709;
    video.range = VIDEO_RANGE_PARTIAL;
    video.scale_type = OBS_SCALE_BICUBIC;
    // Async frames are filtered only where a renderer shows their source.
    ASSERT_EQ(obs_reset_video(&video), OBS_VIDEO_SUCCESS);
    obs_module_t* module = nullptr;
    ASSERT_EQ(obs_open_module(&module, STY_OBS_MODULE, STY_OBS_MODULE_DATA), MODULE_SUCCESS);
    ASSERT_TRUE(obs_init_module(module));
    static const obs_source_info probe_info = probe_filter_info();
    static const obs_source_info clip_info = clip_source_info();
    obs_register_source(&probe_info);
    obs_register_source(&clip_info);
  }

  static void TearDownTestSuite() {
    obs_shutdown();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // A source shown on output channel 0 with the Cartoon filter (given settings) and the probe.
  void SetUp() override {
    source_ = obs_source_create("sty_test_clip", "clip", nullptr, nullptr);
    ASSERT_NE(source_, nullptr);
    // Each pushed frame is shown at the next frame of the output, whatever its timestamp.
    obs_source_set_async_unbuffered(source_, true);
    obs_set_output_source(0, source_);
  }

  void TearDown() override {
    obs_set_output_source(0, nullptr);
    for (obs_source_t* filter : filters_) {
      obs_source_filter_remove(source_, filter);
      obs_source_release(filter);
    }
    obs_source_release(source_);
  }

  void add_filters(int style, bool steady, int threads) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_int(settings, "style", style);
    obs_data_set_bool(settings, "steady", steady);
    obs_data_set_int(settings, "threads", threads);
    obs_source_t* cartoon =
        obs_source_create("stylizetamro_cartoon_filter", "cartoon", settings, nullptr);
    obs_data_release(settings);
    ASSERT_NE(cartoon, nullptr) << "the module did not register the Cartoon filter";
    obs_source_t* probe_filter = obs_source_create("sty_test_probe", "probe", nullptr, nullptr);
    ASSERT_NE(probe_filter, nullptr);
    // The filter added last runs last.
    obs_source_filter_add(source_, cartoon);
    obs_source_filter_add(source_, probe_filter);
    filters_ = {cartoon, probe_filter};
  }

  // Pushes frames of the clip one at a time, each compared with the library's picture once the
  // probe has seen it.
  void stream(const std::string& clip_name, video_format format, int frames, int style,
              bool steady) {
    const sty::test::Video video = sty::test::read_y4m(sty::test::data_path(clip_name));
    ASSERT_FALSE(video.frames.empty());
    Reference reference(steady ? 1 : 0);
    const uint32_t width = uint32_t(video.width);
    const uint32_t height = uint32_t(video.height);
    const std::vector<uint32_t> linesizes =
        format == VIDEO_FORMAT_NV12   ? std::vector<uint32_t>{width, 2 * half(width)}
        : format == VIDEO_FORMAT_BGRA ? std::vector<uint32_t>{4 * width}
                                      : std::vector<uint32_t>{width, half(width), half(width)};
    for (int k = 0; k < frames; ++k) {
      ObsFrame frame(format, width, height, linesizes, k, 1'000'000'000 + k * kFrameStep, video);
      video_format_get_parameters_for_format(
          VIDEO_CS_601, VIDEO_RANGE_PARTIAL, format, frame.get()->color_matrix,
          frame.get()->color_range_min, frame.get()->color_range_max);
      const auto expected = reference.expect(frame, style);
      std::vector<const uint8_t*> expected_data;
      for (const auto& plane : expected) expected_data.push_back(plane.data());
      const auto expected_visible =
          visible_bytes(format, width, height, expected_data.data(), frame.get()->linesize);
      int seen_before;
      {
        std::lock_guard<std::mutex> lock(probe.mutex);
        seen_before = probe.frames;
      }
      obs_source_output_video(source_, frame.get());
      std::unique_lock<std::mutex> lock(probe.mutex);
      ASSERT_TRUE(probe.seen.wait_for(lock, std::chrono::seconds(20),
                                      [&] { return probe.frames > seen_before; }))
          << "frame " << k << " of " << clip_name << " never reached the probe";
      ASSERT_EQ(probe.frames, seen_before + 1) << "a frame was filtered twice";
      ASSERT_EQ(probe.format, format);
      ASSERT_EQ(probe.timestamp, frame.get()->timestamp);
      ASSERT_TRUE(probe.planes == expected_visible)
          << "frame " << k << " of " << clip_name << " differs from the library's";
    }
  }

  static Display* display_;
  obs_source_t* source_ = nullptr;
  std::vector<obs_source_t*> filters_;
};
Display* ObsHost::display_ = nullptr;

TEST_F(ObsHost, WalkersInI420) {
  add_filters(3, false, 1);
  stream("walkers_320x240.y4m", VIDEO_FORMAT_I420, 12, 3, false);
}

TEST_F(ObsHost, CityCutInNv12SteadyWithThreads) {
  add_filters(5, true, 3);
  stream("city_cut_320x180.y4m", VIDEO_FORMAT_NV12, 12, 5, true);
}

TEST_F(ObsHost, CityNightInBgra) {
  add_filters(7, false, 2);
  stream("city_night_320x180.y4m", VIDEO_FORMAT_BGRA, 8, 7, false);
}

}  // namespace
