// What the Cartoon filter costs OBS's graphics thread a frame, at 720p and 1080p, with 1 and 4
// threads, beside the library's own call on the same frames: the filter must add no copy. NV12 is
// what webcams deliver; BGRA, what media and browser sources deliver, goes through the RGB entry.
#include <benchmark/benchmark.h>
#include <obs.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cartoon_filter.h"
#include "clip.h"
#include "counters.h"
#include "stylizeTamro/context.h"

// The filter's texts are looked up by key; a benchmark has no locale.
extern "C" const char* obs_module_text(const char* key) { return key; }

namespace sty::bench {
namespace {

constexpr int kWarmupFrames = 4;

enum class Caller { kFilter, kLibrary };

// NV12 as OBS's webcam sources deliver it: the clip's NV21 with each chroma pair swapped.
std::vector<uint8_t> nv12_of(const std::vector<uint8_t>& nv21, FrameSize size) {
  std::vector<uint8_t> nv12 = nv21;
  for (size_t i = size_t(size.pixels()); i + 1 < nv12.size(); i += 2)
    std::swap(nv12[i], nv12[i + 1]);
  return nv12;
}

// BGRA (bytes B, G, R, A) of an I420 frame, full-range BT.601 in integers; alpha opaque.
std::vector<uint8_t> bgra_of(const std::vector<uint8_t>& i420, FrameSize size) {
  const int32_t w = size.width, h = size.height;
  const uint8_t* u = i420.data() + size.pixels();
  const uint8_t* v = u + size.pixels() / 4;
  std::vector<uint8_t> bgra(size_t(size.pixels()) * 4);
  auto clamp = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int luma = i420[size_t(y) * w + x];
      const size_t chroma = size_t(y / 2) * (w / 2) + x / 2;
      const int cb = u[chroma] - 128, cr = v[chroma] - 128;
      uint8_t* pixel = &bgra[(size_t(y) * w + x) * 4];
      pixel[0] = clamp(luma + (454 * cb >> 8));
      pixel[1] = clamp(luma - ((88 * cb + 183 * cr) >> 8));
      pixel[2] = clamp(luma + (359 * cr >> 8));
      pixel[3] = 255;
    }
  }
  return bgra;
}

// Each iteration refills the frame with the next clip frame and stylizes it in place, through the
// filter's callback or through the library's entry for the format.
void filter(benchmark::State& state, FrameSize size, video_format format, int threads,
            Caller caller) {
  const Clip& clip = clip_at(size);
  const bool nv12 = format == VIDEO_FORMAT_NV12;
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < clip.frame_count(); ++k) {
    frames.push_back(nv12 ? nv12_of(clip.frame(Layout::kNv21, k), size)
                          : bgra_of(clip.frame(Layout::kI420, k), size));
  }
  std::vector<uint8_t> buffer(frames[0].size());

  obs_source_frame frame{};
  frame.format = format;
  frame.width = uint32_t(size.width);
  frame.height = uint32_t(size.height);
  frame.data[0] = buffer.data();
  frame.linesize[0] = uint32_t(nv12 ? size.width : 4 * size.width);
  if (nv12) {
    frame.data[1] = buffer.data() + size.pixels();
    frame.linesize[1] = uint32_t(size.width);
  }
  obs_data_t* settings = obs_data_create();
  obs_data_set_int(settings, "threads", threads);
  void* cartoon = sty_cartoon_filter.create(settings, nullptr);
  obs_data_release(settings);

  StyOptions options = STY_OPTIONS_INIT;
  options.threads = threads;
  StyContext* context = sty_create(size.width, size.height, &options, nullptr);
  StyImage image;
  sty_image_packed(&image, buffer.data(), buffer.size(), size.width, size.height, STY_LAYOUT_NV12);
  const StyRgbImage picture{size.width,     size.height, buffer.data(),
                            4 * size.width, STY_BGRA,    buffer.size()};

  int64_t calls = 0;
  auto stylize_next = [&] {
    const std::vector<uint8_t>& next = frames[clip_frame_index(calls, clip.frame_count())];
    std::memcpy(buffer.data(), next.data(), buffer.size());
    frame.timestamp = uint64_t(calls++) * 33'333'333;
    if (caller == Caller::kFilter) {
      sty_cartoon_filter.filter_video(cartoon, &frame);
    } else if (nv12) {
      sty_process(context, &image, &image, 0);
    } else {
      sty_process_rgb(context, &picture, &picture, 0);
    }
  };
  for (int i = 0; i < kWarmupFrames; ++i) stylize_next();
  for (auto _ : state) {
    stylize_next();
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  sty_cartoon_filter.destroy(cartoon);
  sty_destroy(context);
  set_frame_counters(state, size);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const video_format format : {VIDEO_FORMAT_NV12, VIDEO_FORMAT_BGRA}) {
    const bool nv12 = format == VIDEO_FORMAT_NV12;
    for (const FrameSize size : {FrameSize{1280, 720}, FrameSize{1920, 1080}}) {
      for (const int threads : {1, 4}) {
        for (const Caller caller : {Caller::kFilter, Caller::kLibrary}) {
          const std::string name = std::string("ObsCartoon/") +
                                   (caller == Caller::kFilter ? "filter_video"
                                    : nv12                    ? "sty_process"
                                                              : "sty_process_rgb") +
                                   "/" + get_video_format_name(format) + "/" + size.name() +
                                   "/threads:" + std::to_string(threads);
          benchmark::RegisterBenchmark(name.c_str(), filter, size, format, threads, caller)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace sty::bench
