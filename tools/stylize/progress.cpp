#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace sty::tool {
namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(bool enabled, int total)
    : enabled_(enabled && isatty(STDERR_FILENO)), total_(total) {}

Progress::~Progress() {
  if (!shown_) return;
  if (shown_count_ != count_) show(count_, Clock::now());
  std::fputc('\n', stderr);
}

void Progress::frame_done(int count) {
  if (!enabled_) return;
  count_ = count;
  const Clock::time_point now = Clock::now();
  if (shown_ && now - last_shown_ < kRefreshInterval && count != total_) return;
  show(count, now);
}

void Progress::show(int count, Clock::time_point now) {
  last_shown_ = now;
  shown_ = true;
  shown_count_ = count;

  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double fps = seconds > 0 ? count / seconds : 0;
  if (total_ > 0) {
    const int remaining = total_ > count ? total_ - count : 0;
    const int left = fps > 0 ? static_cast<int>(remaining / fps + 0.5) : 0;
    std::fprintf(stderr, "\rframe %d of %d, %.1f fps, %d:%02d left\033[K", count, total_, fps,
                 left / 60, left % 60);
  } else {
    std::fprintf(stderr, "\rframe %d, %.1f fps\033[K", count, fps);
  }
  std::fflush(stderr);
}

}  // namespace sty::tool
