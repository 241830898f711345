// The frame API on consecutive frames of the sample clip, contexts on steady, cut and photo frames
// with 1, 2 and 4 threads, and the floor of copying a frame in and out.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "clip.h"
#include "counters.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"

namespace sty::bench {
namespace {

// The first frame computes the edge curve and the first few grow the work queues: start-up, not the
// steady state of a video.

enum class StyleMode { kFixed, kCycling };

// Each iteration refills the call buffer with the next clip frame (the frame is stylized in place),
// then stylizes it: the refill is one frame copy, the same read of the clip that the floor makes.
void frame_api(benchmark::State& state, FrameSize size, Layout layout, StyleMode mode) {
  const Clip& clip = clip_at(size);
  const int32_t format = layout == Layout::kI420 ? STY_FORMAT_I420 : 0;
  if (!Init_Stylization(size.width, size.height)) {
    state.SkipWithError("Init_Stylization failed");
    return;
  }
  std::vector<uint8_t> buffer(size.frame_bytes());
  int64_t calls = 0;
  auto stylize_next = [&] {
    const std::vector<uint8_t>& frame =
        clip.frame(layout, clip_frame_index(calls, clip.frame_count()));
    std::memcpy(buffer.data(), frame.data(), buffer.size());
    const int32_t style =
        mode == StyleMode::kCycling ? static_cast<int32_t>(calls % STY_STYLE_COUNT) : 0;
    ++calls;
    return Processing_Stylization(buffer.data(), size.width, size.height, style, format);
  };

  time_frames(state, stylize_next, buffer.data(), "Processing_Stylization failed");
  Clear_Stylization();
  set_frame_counters(state, size);
}

// What a context meets frame after frame: video that carries its labels over, scene cuts after
// which hardly a label carries, and single photos, each the first frame of a fresh state.
enum class Scene { kSteady, kCut, kPhoto };

const char* scene_name(Scene scene) {
  return scene == Scene::kSteady ? "steady" : scene == Scene::kCut ? "cut" : "photo";
}

// A context of threads threads, in place on NV21 frames. Steady: consecutive clip frames. Cut:
// calls alternate between the sample clip and an unrelated pan. Photo: the sample photo after a
// reset every time, in memory the context has already touched; the photo in a fresh process is
// the frame loop's (scripts/bench.sh).
void context_frames(benchmark::State& state, FrameSize size, Scene scene, int32_t threads) {
  const Clip& clip = clip_at(size);
  const Clip& pan = pan_at(size);
  const Clip& photo = photo_at(size);
  StyOptions options = STY_OPTIONS_INIT;
  options.threads = threads;
  int status = STY_OK;
  StyContext* context = sty_create(size.width, size.height, &options, &status);
  if (!context) {
    state.SkipWithError(sty_status_text(status));
    return;
  }
  std::vector<uint8_t> buffer(size.frame_bytes());
  StyImage image;
  sty_image_packed(&image, buffer.data(), buffer.size(), size.width, size.height, STY_LAYOUT_NV21);
  int64_t calls = 0;
  auto stylize_next = [&] {
    const Clip* source = &clip;
    int64_t n = calls;
    if (scene == Scene::kCut) {
      source = calls % 2 == 0 ? &clip : &pan;
      n = calls / 2;
    } else if (scene == Scene::kPhoto) {
      source = &photo;
      sty_reset(context);
    }
    const std::vector<uint8_t>& frame =
        source->frame(Layout::kNv21, clip_frame_index(n, source->frame_count()));
    std::memcpy(buffer.data(), frame.data(), buffer.size());
    ++calls;
    return sty_process(context, &image, &image, 0);
  };
  time_frames(state, stylize_next, buffer.data(), "sty_process failed");
  sty_destroy(context);
  set_frame_counters(state, size);
}

// The same harness with the stylization replaced by a copy: the clip frame into a working buffer,
// then back out into the call buffer. No in-place filter of a frame can be cheaper.
void copy_floor(benchmark::State& state, FrameSize size) {
  const Clip& clip = clip_at(size);
  std::vector<uint8_t> working(size.frame_bytes());
  std::vector<uint8_t> buffer(size.frame_bytes());
  int64_t calls = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& frame =
        clip.frame(Layout::kNv21, clip_frame_index(calls++, clip.frame_count()));
    std::memcpy(working.data(), frame.data(), working.size());
    benchmark::ClobberMemory();
    std::memcpy(buffer.data(), working.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  set_frame_counters(state, size);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const FrameSize size : kFrameSizes) {
    benchmark::RegisterBenchmark(("Floor/CopyInOut/" + size.name()).c_str(), copy_floor, size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const Layout layout : {Layout::kNv21, Layout::kI420}) {
      for (const StyleMode mode : {StyleMode::kFixed, StyleMode::kCycling}) {
        const std::string name =
            std::string("FrameApi/") + (layout == Layout::kI420 ? "I420" : "NV21") + "/" +
            (mode == StyleMode::kCycling ? "style_cycling" : "style_fixed") + "/" + size.name();
        benchmark::RegisterBenchmark(name.c_str(), frame_api, size, layout, mode)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
    for (const Scene scene : {Scene::kSteady, Scene::kCut, Scene::kPhoto}) {
      for (const int32_t threads : {1, 2, 4}) {
        const std::string name = std::string("Context/") + scene_name(scene) + "/threads_" +
                                 std::to_string(threads) + "/" + size.name();
        benchmark::RegisterBenchmark(name.c_str(), context_frames, size, scene, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace sty::bench
