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

}  // namespace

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
