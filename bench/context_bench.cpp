// The context API on a camera's strided planes against packed NV21 in place: strides must cost no
// full-frame copy. And a picture a column and a row short of 1280 x 720, which the context pads to
// it, against the 1280 x 720 picture itself.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "clip.h"
#include "counters.h"
#include "stylizeTamro/context.h"

namespace sty::bench {
namespace {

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
  time_frames(state, stylize_next, out.y, "sty_process failed");
  sty_destroy(ctx);
  set_frame_counters(state, size);
}

// The 1280 x 720 clip frame without its last column and row, packed NV21 of 1279 x 719: the same
// 640 x 360 chroma pairs, luma rows one byte shorter.
std::vector<uint8_t> without_last_column_and_row(const std::vector<uint8_t>& nv21, FrameSize size) {
  const size_t w = static_cast<size_t>(size.width), h = static_cast<size_t>(size.height);
  std::vector<uint8_t> cut((w - 1) * (h - 1) + w * h / 2);
  for (size_t r = 0; r + 1 < h; ++r)
    std::memcpy(cut.data() + r * (w - 1), nv21.data() + r * w, w - 1);
  std::memcpy(cut.data() + (w - 1) * (h - 1), nv21.data() + w * h, w * h / 2);
  return cut;
}

// Steady video on one thread, packed NV21 in place, each iteration refilling the buffer: the clip
// at 1280 x 720, or cut to 1279 x 719, which the context pads to 1280 x 720 and crops back.
void any_size(benchmark::State& state, bool off_grid) {
  const FrameSize size = kCameraSize;
  const Clip& clip = clip_at(size);
  const FrameSize picture{size.width - (off_grid ? 1 : 0), size.height - (off_grid ? 1 : 0)};
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < clip.frame_count(); ++k) {
    const std::vector<uint8_t>& nv21 = clip.frame(Layout::kNv21, k);
    frames.push_back(off_grid ? without_last_column_and_row(nv21, size) : nv21);
  }
  std::vector<uint8_t> buffer(frames[0].size());
  StyImage image{};
  if (sty_image_packed(&image, buffer.data(), buffer.size(), picture.width, picture.height,
                       STY_LAYOUT_NV21) != STY_OK) {
    state.SkipWithError("sty_image_packed failed");
    return;
  }
  StyContext* ctx = sty_create(picture.width, picture.height, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("sty_create failed");
    return;
  }
  int64_t calls = 0;
  auto stylize_next = [&] {
    const std::vector<uint8_t>& frame = frames[clip_frame_index(calls++, clip.frame_count())];
    std::memcpy(buffer.data(), frame.data(), buffer.size());
    return sty_process(ctx, &image, &image, 0);
  };
  time_frames(state, stylize_next, buffer.data(), "sty_process failed");
  sty_destroy(ctx);
  set_frame_counters(state, picture);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const bool off_grid : {false, true}) {
    benchmark::RegisterBenchmark(off_grid ? "AnySize/steady/1279x719" : "AnySize/steady/1280x720",
                                 any_size, off_grid)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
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
