// The RGB entry against the I420 entry on the same steady video at 1280 x 720, with 1 and 4
// threads: what the conversions in and out add to a frame. Both read each clip frame from where it
// lies and write a separate picture, so neither pays for a refill.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <string>
#include <vector>

#include "clip.h"
#include "counters.h"
#include "stylizeTamro/context.h"

namespace sty::bench {
namespace {

constexpr FrameSize kSize{1280, 720};

// The entries measured: the I420 entry, and the RGB entry in and out of two formats.
enum class Entry { kI420, kRgb24, kRgba };

const char* entry_name(Entry entry) {
  return entry == Entry::kI420 ? "i420" : entry == Entry::kRgb24 ? "rgb24" : "rgba";
}

int32_t bytes_per_pixel(Entry entry) { return entry == Entry::kRgb24 ? 3 : 4; }

// Every clip frame in the entry's format.
std::vector<std::vector<uint8_t>> frames_of(const Clip& clip, Entry entry) {
  if (entry == Entry::kI420) return clip.i420;
  std::vector<std::vector<uint8_t>> frames;
  const int32_t w = kSize.width, h = kSize.height, bpp = bytes_per_pixel(entry);
  for (const std::vector<uint8_t>& i420 : clip.i420) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * bpp);
    const uint8_t* y = i420.data();
    const uint8_t* u = y + w * h;
    const uint8_t* v = u + w * h / 4;
    const auto convert = entry == Entry::kRgb24 ? libyuv::J420ToRAW : libyuv::J420ToABGR;
    convert(y, w, u, w / 2, v, w / 2, rgb.data(), w * bpp, w, h);
    frames.push_back(std::move(rgb));
  }
  return frames;
}

void entry_frames(benchmark::State& state, Entry entry, int32_t threads) {
  const Clip& clip = clip_at(kSize);
  std::vector<std::vector<uint8_t>> frames = frames_of(clip, entry);
  std::vector<uint8_t> output(frames[0].size());
  StyOptions options = STY_OPTIONS_INIT;
  options.threads = threads;
  int status = STY_OK;
  StyContext* context = sty_create(kSize.width, kSize.height, &options, &status);
  if (!context) {
    state.SkipWithError(sty_status_text(status));
    return;
  }
  const int32_t format = entry == Entry::kRgb24 ? STY_RGB24 : STY_RGBA;
  const int32_t stride = kSize.width * bytes_per_pixel(entry);
  StyImage out_yuv{};
  sty_image_packed(&out_yuv, output.data(), output.size(), kSize.width, kSize.height,
                   STY_LAYOUT_I420);
  const StyRgbImage out_rgb{kSize.width, kSize.height, output.data(),
                            stride,      format,       output.size()};
  int64_t calls = 0;
  auto stylize_next = [&] {
    std::vector<uint8_t>& frame = frames[clip_frame_index(calls++, clip.frame_count())];
    if (entry == Entry::kI420) {
      StyImage in{};
      sty_image_packed(&in, frame.data(), frame.size(), kSize.width, kSize.height, STY_LAYOUT_I420);
      return sty_process(context, &in, &out_yuv, 0);
    }
    const StyRgbImage in{kSize.width, kSize.height, frame.data(), stride, format, frame.size()};
    return sty_process_rgb(context, &in, &out_rgb, 0);
  };
  time_frames(state, stylize_next, output.data(), "stylizing failed");
  sty_destroy(context);
  set_frame_counters(state, kSize);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const int32_t threads : {1, 4}) {
    for (const Entry entry : {Entry::kI420, Entry::kRgb24, Entry::kRgba}) {
      const std::string name = std::string("Rgb/") + entry_name(entry) + "/threads_" +
                               std::to_string(threads) + "/" + kSize.name();
      benchmark::RegisterBenchmark(name.c_str(), entry_frames, entry, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace sty::bench
