#include "clip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "libyuv/convert_from.h"
#include "libyuv/scale.h"

namespace sty::bench {
namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "sty_bench: %s\n", message.c_str());
  std::exit(2);
}

// Reads every frame of a 4:2:0 Y4M file as I420.
Clip read_y4m(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) fail(std::string("cannot open ") + path);
  char header[512];
  if (!std::fgets(header, sizeof header, file) || std::strncmp(header, "YUV4MPEG2 ", 10) != 0) {
    fail(std::string(path) + ": not a Y4M file");
  }
  Clip clip{{0, 0}, {}, {}};
  for (char* token = std::strtok(header + 10, " \n"); token; token = std::strtok(nullptr, " \n")) {
    if (token[0] == 'W') clip.size.width = std::atoi(token + 1);
    if (token[0] == 'H') clip.size.height = std::atoi(token + 1);
    if (token[0] == 'C' && std::strncmp(token + 1, "420", 3) != 0)
      fail(std::string(path) + ": not 4:2:0");
  }
  if (clip.size.width <= 0 || clip.size.height <= 0) fail(std::string(path) + ": no frame size");

  char frame_header[512];
  while (std::fgets(frame_header, sizeof frame_header, file)) {
    if (std::strncmp(frame_header, "FRAME", 5) != 0) fail(std::string(path) + ": bad frame header");
    std::vector<uint8_t> frame(clip.size.frame_bytes());
    if (std::fread(frame.data(), 1, frame.size(), file) != frame.size()) {
      fail(std::string(path) + ": truncated frame");
    }
    clip.i420.push_back(std::move(frame));
  }
  std::fclose(file);
  if (clip.i420.empty()) fail(std::string(path) + ": no frames");
  return clip;
}

std::vector<uint8_t> scale_i420(const std::vector<uint8_t>& src, FrameSize from, FrameSize to) {
  std::vector<uint8_t> dst(to.frame_bytes());
  const uint8_t* src_u = src.data() + from.pixels();
  const uint8_t* src_v = src_u + from.pixels() / 4;
  uint8_t* dst_u = dst.data() + to.pixels();
  uint8_t* dst_v = dst_u + to.pixels() / 4;
  libyuv::I420Scale(src.data(), from.width, src_u, from.width / 2, src_v, from.width / 2,
                    from.width, from.height, dst.data(), to.width, dst_u, to.width / 2, dst_v,
                    to.width / 2, to.width, to.height, libyuv::kFilterBilinear);
  return dst;
}

std::vector<uint8_t> i420_to_nv21(const std::vector<uint8_t>& src, FrameSize size) {
  std::vector<uint8_t> dst(size.frame_bytes());
  const uint8_t* u = src.data() + size.pixels();
  const uint8_t* v = u + size.pixels() / 4;
  libyuv::I420ToNV21(src.data(), size.width, u, size.width / 2, v, size.width / 2, dst.data(),
                     size.width, dst.data() + size.pixels(), size.width, size.width, size.height);
  return dst;
}

// The photo: one raw I420 frame of a known size.
Clip read_photo(const char* path, FrameSize size) {
  FILE* file = std::fopen(path, "rb");
  if (!file) fail(std::string("cannot open ") + path);
  std::vector<uint8_t> frame(size.frame_bytes());
  const bool complete = std::fread(frame.data(), 1, frame.size(), file) == frame.size();
  std::fclose(file);
  if (!complete) fail(std::string(path) + ": truncated frame");
  return Clip{size, {std::move(frame)}, {}};
}

const Clip& source_photo() {
  static const Clip photo =
      read_photo(STY_BENCH_PHOTO, {STY_BENCH_PHOTO_WIDTH, STY_BENCH_PHOTO_HEIGHT});
  return photo;
}

// Window k of the pan: from (0, 0) to the far corner of the photo in frame_count steps, each window
// four fifths of the photo's sides (even offsets, whole chroma blocks).
std::vector<uint8_t> pan_window(const Clip& photo, int k, int frame_count) {
  const FrameSize from = photo.size;
  const FrameSize window{from.width * 4 / 5 & ~1, from.height * 4 / 5 & ~1};
  const int steps = frame_count > 1 ? frame_count - 1 : 1;
  const int32_t x0 = (from.width - window.width) * k / steps & ~1;
  const int32_t y0 = (from.height - window.height) * k / steps & ~1;
  std::vector<uint8_t> dst(window.frame_bytes());
  const uint8_t* src_y = photo.i420[0].data();
  const uint8_t* src_u = src_y + from.pixels();
  const uint8_t* src_v = src_u + from.pixels() / 4;
  uint8_t* dst_u = dst.data() + window.pixels();
  uint8_t* dst_v = dst_u + window.pixels() / 4;
  for (int32_t r = 0; r < window.height; ++r) {
    std::memcpy(dst.data() + r * window.width, src_y + (y0 + r) * from.width + x0,
                static_cast<size_t>(window.width));
  }
  for (int32_t r = 0; r < window.height / 2; ++r) {
    const int32_t src_offset = (y0 / 2 + r) * (from.width / 2) + x0 / 2;
    std::memcpy(dst_u + r * (window.width / 2), src_u + src_offset,
                static_cast<size_t>(window.width / 2));
    std::memcpy(dst_v + r * (window.width / 2), src_v + src_offset,
                static_cast<size_t>(window.width / 2));
  }
  return dst;
}

Clip scaled(const std::vector<std::vector<uint8_t>>& frames, FrameSize from, FrameSize to) {
  Clip clip{to, {}, {}};
  for (const std::vector<uint8_t>& frame : frames) {
    clip.i420.push_back(scale_i420(frame, from, to));
    clip.nv21.push_back(i420_to_nv21(clip.i420.back(), to));
  }
  return clip;
}

}  // namespace

const Clip& pan_at(FrameSize size) {
  static std::map<std::pair<int32_t, int32_t>, Clip> scaled_pans;
  auto it = scaled_pans.find({size.width, size.height});
  if (it == scaled_pans.end()) {
    const Clip& photo = source_photo();
    const int count = clip_at(size).frame_count();
    std::vector<std::vector<uint8_t>> windows;
    for (int k = 0; k < count; ++k) windows.push_back(pan_window(photo, k, count));
    const FrameSize window{photo.size.width * 4 / 5 & ~1, photo.size.height * 4 / 5 & ~1};
    it = scaled_pans.emplace(std::make_pair(size.width, size.height), scaled(windows, window, size))
             .first;
  }
  return it->second;
}

const Clip& photo_at(FrameSize size) {
  static std::map<std::pair<int32_t, int32_t>, Clip> scaled_photos;
  auto it = scaled_photos.find({size.width, size.height});
  if (it == scaled_photos.end()) {
    const Clip& photo = source_photo();
    it = scaled_photos
             .emplace(std::make_pair(size.width, size.height), scaled(photo.i420, photo.size, size))
             .first;
  }
  return it->second;
}

Clip read_clip(const std::string& path) {
  Clip clip = read_y4m(path.c_str());
  for (const std::vector<uint8_t>& frame : clip.i420)
    clip.nv21.push_back(i420_to_nv21(frame, clip.size));
  return clip;
}

const Clip& clip_at(FrameSize size) {
  static const Clip source = read_y4m(STY_BENCH_CLIP);
  static std::map<std::pair<int32_t, int32_t>, Clip> scaled;
  auto [it, inserted] = scaled.try_emplace({size.width, size.height}, Clip{size, {}, {}});
  if (inserted) {
    for (const std::vector<uint8_t>& frame : source.i420) {
      it->second.i420.push_back(scale_i420(frame, source.size, size));
      it->second.nv21.push_back(i420_to_nv21(it->second.i420.back(), size));
    }
  }
  return it->second;
}

}  // namespace sty::bench
