// A bare loop of frames through one context, for counting instructions under qemu, where the
// benchmark libraries are not at hand: it needs nothing but the library and the C++ runtime.
//
//   sty_frame_loop WIDTHxHEIGHT steady|cut|photo FRAMES [--threads N] [--scalar] [--steady-mode]
//                  [--refine] [--time | --digest] [--dump FILE]
//
// steady: consecutive frames of the sample clip. cut: the clip alternating with a pan across the
// sample photo, so that every frame is a scene cut. photo: the sample photo, each frame after a
// reset, as the first frame of a fresh context. The input frames are scaled before the context
// is created. The difference of two runs with different frame counts gives the cost of a frame.
// --scalar runs the scalar reference kernels only, as on a CPU without SIMD; it links the
// library's objects statically to reach that switch. --steady-mode turns the steady mode on,
// --refine the refined look.
// --time prints the wall time of every frame in milliseconds as one JSON line; --digest the 64-bit
// FNV-1a of every output byte of every frame, for comparing whole runs before and after a change
// (scripts/digest-table.sh); --dump writes the input frames one after another as raw I420, for a
// peer filter to read the same frames.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/kernel_table.h"
#include "stylizeTamro/context.h"

namespace {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> i420;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "sty_frame_loop: %s\n", message.c_str());
  std::exit(2);
}

std::vector<Picture> read_y4m(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) fail(std::string("cannot open ") + path);
  char header[512];
  if (!std::fgets(header, sizeof header, file) || std::strncmp(header, "YUV4MPEG2 ", 10) != 0) {
    fail(std::string(path) + ": not a Y4M file");
  }
  int32_t width = 0, height = 0;
  for (char* token = std::strtok(header + 10, " \n"); token; token = std::strtok(nullptr, " \n")) {
    if (token[0] == 'W') width = std::atoi(token + 1);
    if (token[0] == 'H') height = std::atoi(token + 1);
  }
  if (width <= 0 || height <= 0) fail(std::string(path) + ": no frame size");
  std::vector<Picture> frames;
  char frame_header[512];
  while (std::fgets(frame_header, sizeof frame_header, file)) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3 / 2)};
    if (std::fread(p.i420.data(), 1, p.i420.size(), file) != p.i420.size()) {
      fail(std::string(path) + ": truncated frame");
    }
    frames.push_back(std::move(p));
  }
  std::fclose(file);
  if (frames.empty()) fail(std::string(path) + ": no frames");
  return frames;
}

Picture read_photo(const char* path, int32_t width, int32_t height) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3 / 2)};
  FILE* file = std::fopen(path, "rb");
  if (!file) fail(std::string("cannot open ") + path);
  const bool complete = std::fread(p.i420.data(), 1, p.i420.size(), file) == p.i420.size();
  std::fclose(file);
  if (!complete) fail(std::string(path) + ": truncated frame");
  return p;
}

// Bilinear scaling of one plane of the window (x0, y0, sw, sh) of src, in 16.16 fixed point.
void scale_plane(const uint8_t* src, int32_t stride, int32_t x0, int32_t y0, int32_t sw, int32_t sh,
                 uint8_t* dst, int32_t dw, int32_t dh) {
  for (int32_t y = 0; y < dh; ++y) {
    const int64_t fy = (static_cast<int64_t>(y) * (sh - 1) << 16) / (dh > 1 ? dh - 1 : 1);
    const int32_t sy = static_cast<int32_t>(fy >> 16);
    const int32_t wy = static_cast<int32_t>(fy & 0xFFFF);
    const uint8_t* r0 = src + static_cast<size_t>(y0 + sy) * stride + x0;
    const uint8_t* r1 = sy + 1 < sh ? r0 + stride : r0;
    for (int32_t x = 0; x < dw; ++x) {
      const int64_t fx = (static_cast<int64_t>(x) * (sw - 1) << 16) / (dw > 1 ? dw - 1 : 1);
      const int32_t sx = static_cast<int32_t>(fx >> 16);
      const int32_t wx = static_cast<int32_t>(fx & 0xFFFF);
      const int32_t sx1 = sx + 1 < sw ? sx + 1 : sx;
      const int64_t top = r0[sx] * (65536 - wx) + r0[sx1] * wx;
      const int64_t bottom = r1[sx] * (65536 - wx) + r1[sx1] * wx;
      dst[static_cast<size_t>(y) * dw + x] =
          static_cast<uint8_t>((top * (65536 - wy) + bottom * wy + (int64_t{1} << 31)) >> 32);
    }
  }
}

// The window of src, scaled to width x height, as I420.
Picture scaled(const Picture& src, int32_t x0, int32_t y0, int32_t sw, int32_t sh, int32_t width,
               int32_t height) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3 / 2)};
  const size_t n = static_cast<size_t>(width) * height;
  const size_t src_n = static_cast<size_t>(src.width) * src.height;
  scale_plane(src.i420.data(), src.width, x0, y0, sw, sh, p.i420.data(), width, height);
  for (int plane = 0; plane < 2; ++plane) {
    scale_plane(src.i420.data() + src_n + plane * src_n / 4, src.width / 2, x0 / 2, y0 / 2, sw / 2,
                sh / 2, p.i420.data() + n + plane * n / 4, width / 2, height / 2);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: sty_frame_loop WIDTHxHEIGHT steady|cut|photo FRAMES [--threads N] [--scalar] "
        "[--steady-mode] [--refine] [--time | --digest] [--dump FILE]\n");
    return 2;
  }
  int32_t width = 0, height = 0;
  if (std::sscanf(argv[1], "%dx%d", &width, &height) != 2) fail("bad size");
  const std::string scene = argv[2];
  if (scene != "steady" && scene != "cut" && scene != "photo") fail("unknown scene " + scene);
  const int frames = std::atoi(argv[3]);
  StyOptions options;
  sty_options_init(&options);
  bool timed = false;
  bool digest = false;
  FILE* dump = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      options.threads = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--scalar") == 0) {
      sty::set_cpu_mask_for_testing(0);
    } else if (std::strcmp(argv[i], "--steady-mode") == 0) {
      options.steady = 1;
    } else if (std::strcmp(argv[i], "--refine") == 0) {
      options.refine = 1;
    } else if (std::strcmp(argv[i], "--time") == 0) {
      timed = true;
    } else if (std::strcmp(argv[i], "--digest") == 0) {
      digest = true;
    } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
      dump = std::fopen(argv[++i], "wb");
      if (!dump) fail(std::string("cannot write ") + argv[i]);
    } else {
      fail(std::string("unknown argument ") + argv[i]);
    }
  }

  std::vector<Picture> clip;
  for (const Picture& frame : read_y4m(STY_BENCH_CLIP)) {
    clip.push_back(scaled(frame, 0, 0, frame.width, frame.height, width, height));
  }
  const Picture photo = read_photo(STY_BENCH_PHOTO, STY_BENCH_PHOTO_WIDTH, STY_BENCH_PHOTO_HEIGHT);
  std::vector<Picture> other;  // the photo, whole, or as a pan of windows of 4/5 of its sides
  const int32_t ww = photo.width * 4 / 5 & ~1, wh = photo.height * 4 / 5 & ~1;
  const int count = static_cast<int>(clip.size());
  if (scene == "photo") {
    other.push_back(scaled(photo, 0, 0, photo.width, photo.height, width, height));
  } else if (scene == "cut") {
    for (int k = 0; k < count; ++k) {
      const int32_t x0 = (photo.width - ww) * k / (count - 1) & ~1;
      const int32_t y0 = (photo.height - wh) * k / (count - 1) & ~1;
      other.push_back(scaled(photo, x0, y0, ww, wh, width, height));
    }
  }

  int status = STY_OK;
  StyContext* context = sty_create(width, height, &options, &status);
  if (!context) fail(std::string("sty_create: ") + sty_status_text(status));
  std::vector<uint8_t> output(static_cast<size_t>(width) * height * 3 / 2);
  StyImage out;
  sty_image_packed(&out, output.data(), output.size(), width, height, STY_LAYOUT_I420);
  uint64_t checksum = 0;
  uint64_t fnv = 0xcbf29ce484222325u;
  std::vector<double> times;
  for (int n = 0; n < frames; ++n) {
    // Forward through the clip and back, so that each frame neighbours the one before it.
    const int period = 2 * (count - 1);
    const int phase = (scene == "cut" ? n / 2 : n) % period;
    const int index = phase < count ? phase : period - phase;
    Picture* source = &clip[static_cast<size_t>(index)];
    if (scene == "photo") {
      sty_reset(context);
      source = &other[0];
    } else if (scene == "cut" && n % 2 == 1) {
      source = &other[static_cast<size_t>(index)];
    }
    if (dump &&
        std::fwrite(source->i420.data(), 1, source->i420.size(), dump) != source->i420.size()) {
      fail("cannot write the frames");
    }
    StyImage in;
    sty_image_packed(&in, source->i420.data(), source->i420.size(), width, height, STY_LAYOUT_I420);
    const auto start = std::chrono::steady_clock::now();
    status = sty_process(context, &in, &out, 0);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    if (status != STY_OK) fail(std::string("sty_process: ") + sty_status_text(status));
    checksum = checksum * 31 + output[static_cast<size_t>(n) % output.size()];
    if (digest) {
      for (const uint8_t byte : output) fnv = (fnv ^ byte) * 0x100000001b3u;
    }
  }
  sty_destroy(context);
  if (dump && std::fclose(dump) != 0) fail("cannot write the frames");
  if (timed) {
    std::printf("{\"size\": \"%dx%d\", \"scene\": \"%s\", \"threads\": %d, \"frame_ms\": [", width,
                height, scene.c_str(), options.threads);
    for (size_t k = 0; k < times.size(); ++k) std::printf("%s%.4f", k ? ", " : "", times[k]);
    std::printf("]}\n");
  } else if (digest) {
    std::printf("%016llx\n", static_cast<unsigned long long>(fnv));
  } else {
    std::printf("%s %dx%d %d frames, checksum %llu\n", scene.c_str(), width, height, frames,
                static_cast<unsigned long long>(checksum));
  }
  return 0;
}
