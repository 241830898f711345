// The context API on a camera's strided planes against packed NV21 in place: strides must cost no
// full-frame copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "clip.h"
#include "counters.h"
#include "stylizeTamro/context.h"

namespace sty::bench {
namespace {

constexpr int kWarmupFrames = 4;
constexpr FrameSize kCameraSize{1280, 720};
constexpr int32_t kCameraStride = 1536;  // a common row stride of 1280-wide camera planes

enum class Input { kPackedInPlace, kCameraOutOfPlace };

// One frame as the camera delivers it: luma and V/U pairs, every row kCameraStride bytes.
std::vector<uint8_t> camera_frame(const std::vector<uint8_t>& nv21, FrameSize size) {
  std::vector<uint8_t> camera(static_cast<size_t>(kCameraStride) * size.height * 3 / 2);
  for (int32_t r = 0; r < size.height * 3 / 2; ++r) {
    std::memcpy(camera.data() + static_cast<size_t>(r) * kCameraStride,
                nv21.data() + static_cast<size_t>(r) * size.width, size.width);
  }
  return camera;
}

StyImage camera_image(uint8_t* camera, FrameSize size) {
  StyImage d{};
  d.width = size.width;
  d.height = size.height;
  d.y = camera;
  d.v = camera + static_cast<size_t>(kCameraStride) * size.height;
  d.u = d.v + 1;
  d.y_stride = d.uv_stride = kCameraStride;
  d.uv_pixel_stride = 2;
  return d;
}

// Each iteration refills the input buffer with the next clip frame in its layout, then stylizes it:
// in place for packed NV21, into a separate packed NV21 picture for the camera's planes.
void context(benchmark::State& state, Input input) {
  const FrameSize size = kCameraSize;
  const Clip& clip = clip_at(size);
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < clip.frame_count(); ++k) {
    const std::vector<uint8_t>& nv21 = clip.frame(Layout::kNv21, k);
    frames.push_back(input == Input::kPackedInPlace ? nv21 : camera_frame(nv21, size));
  }
  std::vector<uint8_t> buffer(frames[0].size());
  std::vector<uint8_t> picture(size.frame_bytes());
  StyImage in{}, out{};
  if (input == Input::kPackedInPlace) {
    sty_image_packed(&in, buffer.data(), buffer.size(), size.width, size.height, STY_LAYOUT_NV21);
    out = in;
  } else {
    in = camera_image(buffer.data(), size);
    sty_image_packed(&out, picture.data(), picture.size(), size.width, size.height,
                     STY_LAYOUT_NV21);
  }
  StyContext* ctx = sty_create(size.width, size.height, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("sty_create failed");
    return;
  }
  int64_t calls = 0;
  auto stylize_next = [&] {
    const std::vector<uint8_t>& frame = frames[clip_frame_index(calls++, clip.frame_count())];
    std::memcpy(buffer.data(), frame.data(), buffer.size());
    return sty_process(ctx, &in, &out, 0);
  };
  for (int i = 0; i < kWarmupFrames; ++i) stylize_next();
  for (auto _ : state) {
    if (stylize_next() != STY_OK) {
      state.SkipWithError("sty_process failed");
      break;
    }
    benchmark::DoNotOptimize(out.y);
    benchmark::ClobberMemory();
  }
  sty_destroy(ctx);
  set_frame_counters(state, size);
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Context/NV21_packed_in_place/1280x720", context,
                               Input::kPackedInPlace)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("Context/camera_stride1536_pixel_stride2_out_of_place/1280x720",
                               context, Input::kCameraOutOfPlace)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace sty::bench
