// Memory of one context at one frame size: resident set before sty_create and at its highest, and
// the heap in use, after a few frames of the clip, or of scene cuts (the clip alternating with an
// unrelated pan). Run once per size, each in a fresh process.
//
//   sty_bench_memory WIDTHxHEIGHT [--frames N] [--format nv21|i420] [--scene steady|cut]
//
// Prints one JSON object. Also a short, setup-light run of a context for a profiler.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "clip.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"

namespace {

using sty::bench::FrameSize;
using sty::bench::Layout;

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: sty_bench_memory WIDTHxHEIGHT [--frames N] [--format nv21|i420] "
               "[--scene steady|cut]\n");
  std::exit(2);
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"), or -1.
long long status_bytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0)
      return std::atoll(line.c_str() + prefix.size()) * 1024;
  }
  return -1;
}

// Lowers the peak resident set to the current one, so that the setup before it does not count.
bool reset_peak() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.flush();
  return static_cast<bool>(clear_refs);
}

long long heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage();
  FrameSize size{0, 0};
  if (std::sscanf(argv[1], "%dx%d", &size.width, &size.height) != 2) usage();
  int frames = 5;
  Layout layout = Layout::kNv21;
  bool cuts = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      if (std::strcmp(name, "i420") == 0) {
        layout = Layout::kI420;
      } else if (std::strcmp(name, "nv21") != 0) {
        usage();
      }
    } else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      cuts = std::strcmp(name, "cut") == 0;
      if (!cuts && std::strcmp(name, "steady") != 0) usage();
    } else {
      usage();
    }
  }

  const sty::bench::Clip& clip = sty::bench::clip_at(size);
  const sty::bench::Clip& pan = sty::bench::pan_at(size);
  std::vector<uint8_t> buffer(size.frame_bytes(), 0);
  const bool peak_reset = reset_peak();
  const long long rss_before = status_bytes("VmRSS");
  const long long heap_before = heap_in_use();

  int status = STY_OK;
  StyContext* context = sty_create(size.width, size.height, nullptr, &status);
  if (!context) {
    std::fprintf(stderr, "sty_bench_memory: sty_create(%d, %d): %s\n", size.width, size.height,
                 sty_status_text(status));
    return 1;
  }
  StyImage image;
  sty_image_packed(&image, buffer.data(), buffer.size(), size.width, size.height,
                   layout == Layout::kI420 ? STY_LAYOUT_I420 : STY_LAYOUT_NV21);
  for (int n = 0; n < frames; ++n) {
    // A run of cuts alternates between the clip and the pan, so that every frame is a cut.
    const sty::bench::Clip& source = cuts && n % 2 == 1 ? pan : clip;
    const int index = sty::bench::clip_frame_index(cuts ? n / 2 : n, source.frame_count());
    std::memcpy(buffer.data(), source.frame(layout, index).data(), buffer.size());
    if (sty_process(context, &image, &image, 0) != STY_OK) {
      std::fprintf(stderr, "sty_bench_memory: sty_process failed\n");
      return 1;
    }
  }
  const long long heap_after = heap_in_use();
  const long long peak = status_bytes("VmHWM");
  sty_destroy(context);

  const long long growth = peak - rss_before;
  const double pixels = static_cast<double>(size.pixels());
  std::printf(
      "{\"size\": \"%s\", \"width\": %d, \"height\": %d, \"format\": \"%s\", \"scene\": \"%s\", "
      "\"frames\": %d, "
      "\"peak_reset\": %s, \"rss_before_bytes\": %lld, \"peak_rss_bytes\": %lld, "
      "\"peak_growth_bytes\": %lld, \"peak_growth_bytes_per_pixel\": %.2f, "
      "\"heap_bytes\": %lld, \"heap_bytes_per_pixel\": %.2f}\n",
      size.name().c_str(), size.width, size.height, layout == Layout::kI420 ? "i420" : "nv21",
      cuts ? "cut" : "steady", frames, peak_reset ? "true" : "false", rss_before, peak, growth,
      growth / pixels, heap_after - heap_before, (heap_after - heap_before) / pixels);
  return 0;
}
