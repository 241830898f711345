// Peak memory of the frame API at one frame size: resident set before Init_Stylization and at its
// highest after a few frames of the clip. Run once per size, each in a fresh process.
//
//   sty_bench_memory WIDTHxHEIGHT [--frames N] [--format nv21|i420]
//
// Prints one JSON object. Also a short, setup-light run of the frame API for a profiler.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "clip.h"
#include "stylizeTamro/stylize.h"

namespace {

using sty::bench::FrameSize;
using sty::bench::Layout;

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: sty_bench_memory WIDTHxHEIGHT [--frames N] [--format nv21|i420]\n");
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
    } else {
      usage();
    }
  }

  const sty::bench::Clip& clip = sty::bench::clip_at(size);
  std::vector<uint8_t> buffer(size.frame_bytes(), 0);
  const bool peak_reset = reset_peak();
  const long long rss_before = status_bytes("VmRSS");
  const long long heap_before = heap_in_use();

  if (!Init_Stylization(size.width, size.height)) {
    std::fprintf(stderr, "sty_bench_memory: Init_Stylization(%d, %d) failed\n", size.width,
                 size.height);
    return 1;
  }
  const int32_t format = layout == Layout::kI420 ? STY_FORMAT_I420 : 0;
  for (int n = 0; n < frames; ++n) {
    const std::vector<uint8_t>& frame =
        clip.frame(layout, sty::bench::clip_frame_index(n, clip.frame_count()));
    std::memcpy(buffer.data(), frame.data(), buffer.size());
    if (Processing_Stylization(buffer.data(), size.width, size.height, 0, format) != STY_OK) {
      std::fprintf(stderr, "sty_bench_memory: Processing_Stylization failed\n");
      return 1;
    }
  }
  const long long heap_after = heap_in_use();
  const long long peak = status_bytes("VmHWM");
  Clear_Stylization();

  const long long growth = peak - rss_before;
  const double pixels = static_cast<double>(size.pixels());
  std::printf(
      "{\"size\": \"%s\", \"width\": %d, \"height\": %d, \"format\": \"%s\", \"frames\": %d, "
      "\"peak_reset\": %s, \"rss_before_bytes\": %lld, \"peak_rss_bytes\": %lld, "
      "\"peak_growth_bytes\": %lld, \"peak_growth_bytes_per_pixel\": %.2f, "
      "\"heap_bytes\": %lld, \"heap_bytes_per_pixel\": %.2f}\n",
      size.name().c_str(), size.width, size.height, layout == Layout::kI420 ? "i420" : "nv21",
      frames, peak_reset ? "true" : "false", rss_before, peak, growth, growth / pixels,
      heap_after - heap_before, (heap_after - heap_before) / pixels);
  return 0;
}
