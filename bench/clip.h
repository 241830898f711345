// The sample clip at the benchmarked frame sizes, in both input layouts.
#ifndef STY_BENCH_CLIP_H_
#define STY_BENCH_CLIP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sty::bench {

struct FrameSize {
  int32_t width;
  int32_t height;
  int64_t pixels() const { return static_cast<int64_t>(width) * height; }
  size_t frame_bytes() const { return static_cast<size_t>(pixels()) * 3 / 2; }
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// QCIF (the library's own entry points), VGA, 720p and 1080p.
inline constexpr FrameSize kFrameSizes[] = {{176, 144}, {640, 480}, {1280, 720}, {1920, 1080}};

enum class Layout { kNv21, kI420 };

// Every frame of the clip scaled bilinearly to one size.
struct Clip {
  FrameSize size;
  std::vector<std::vector<uint8_t>> i420;
  std::vector<std::vector<uint8_t>> nv21;

  int frame_count() const { return static_cast<int>(i420.size()); }
  const std::vector<uint8_t>& frame(Layout layout, int index) const {
    return layout == Layout::kI420 ? i420[index] : nv21[index];
  }
};

// The clip at this size, scaled on first use and kept for the process. Exits on a missing clip.
const Clip& clip_at(FrameSize size);

// A second clip with nothing in common with the first: a slow pan across the sample photo, as many
// frames as the sample clip. Alternating the two makes every frame a scene cut.
const Clip& pan_at(FrameSize size);

// The sample photo alone, one frame.
const Clip& photo_at(FrameSize size);

// Every frame of a 4:2:0 Y4M file at its own size. Exits on a missing or malformed file.
Clip read_clip(const std::string& path);

// Clip frame of the n-th call of a run: forward to the last frame and back again, so that every
// call sees the neighbour of the frame before it, as the label memory expects of video.
inline int clip_frame_index(int64_t n, int frame_count) {
  if (frame_count <= 1) return 0;
  const int64_t period = 2 * (static_cast<int64_t>(frame_count) - 1);
  const int64_t phase = n % period;
  return static_cast<int>(phase < frame_count ? phase : period - phase);
}

}  // namespace sty::bench

#endif  // STY_BENCH_CLIP_H_
