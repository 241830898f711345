// A one-line progress report for video on a terminal.
#ifndef STY_TOOLS_STYLIZE_PROGRESS_H_
#define STY_TOOLS_STYLIZE_PROGRESS_H_

#include <chrono>

namespace sty::tool {

// Rewrites one line of standard error: frame k of N, frames per second, time left (N = 0: unknown).
// Silent unless enabled and standard error is a terminal.
class Progress {
  using Clock = std::chrono::steady_clock;

 public:
  Progress(bool enabled, int total);
  ~Progress();  // shows the last count, if it is not shown yet, and ends the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void frame_done(int count);

 private:
  void show(int count, Clock::time_point now);

  bool enabled_;
  bool shown_ = false;
  int count_ = 0;        // frames done
  int shown_count_ = 0;  // frames the line shows
  int total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_shown_;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_PROGRESS_H_
