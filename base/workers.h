// Worker threads that share the parts of one job with the calling thread, and take one job aside
// while the caller goes on. A context owns its workers: they start with it and end with it.
#ifndef STY_BASE_WORKERS_H_
#define STY_BASE_WORKERS_H_

#include <cstdint>

namespace sty {

struct WorkerState;

struct Workers {
  WorkerState* state = nullptr;  // null: no worker thread, every job runs on the caller
  int32_t threads = 1;           // threads that share a job, the caller included
};

// Starts threads - 1 worker threads (none for 1). False when a thread or the memory cannot be had;
// nothing is left running then.
bool start_workers(Workers* workers, int32_t threads);

// Ends and joins the workers; an aside job must have been waited for.
void stop_workers(Workers* workers);

using PartFn = void (*)(void* arg, int32_t part);
using JobFn = void (*)(void* arg);

// Runs part(arg, p) for every p in 0 ... parts - 1, each once, on the caller and whichever workers
// are free, and returns when all are done. Parts must not depend on one another's order.
void run_parts(Workers* workers, int32_t parts, PartFn part, void* arg);

// From hold_workers to release_workers the caller posts jobs with sequential steps of its own
// between them, as a frame's do: the workers wait for the next job awake for milliseconds rather
// than for microseconds, since waking from sleep costs more than a band. Outside, they soon sleep.
void hold_workers(Workers* workers);
void release_workers(Workers* workers);

// Holds the workers for a scope.
class HeldWorkers {
 public:
  explicit HeldWorkers(Workers* workers) : workers_(workers) { hold_workers(workers_); }
  ~HeldWorkers() { release_workers(workers_); }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

 private:
  Workers* workers_;
};

// Starts job(arg) on a worker while the caller returns at once, or runs it here when there is no
// worker. Only one aside job at a time; wait_aside returns once it is done.
void start_aside(Workers* workers, JobFn job, void* arg);
void wait_aside(Workers* workers);

// run_parts over a callable taking the part number.
template <typename F>
void for_each_part(Workers* workers, int32_t parts, const F& f) {
  run_parts(
      workers, parts, [](void* arg, int32_t part) { (*static_cast<const F*>(arg))(part); },
      const_cast<F*>(&f));
}

// Bands the passes over a frame are split into: several a thread, so that whoever is free takes
// the next, and a thread the system holds back delays the frame by a small band only.
inline int32_t band_count(const Workers& workers) {
  return workers.threads > 1 ? 4 * workers.threads : 1;
}

// Rows first ... last - 1 of part p when rows 0 ... count - 1 go into parts nearly equal bands.
struct Band {
  int32_t first, last;
};
inline Band band_of(int32_t count, int32_t parts, int32_t p) {
  const int64_t first = static_cast<int64_t>(count) * p / parts;
  const int64_t last = static_cast<int64_t>(count) * (p + 1) / parts;
  return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

}  // namespace sty

#endif  // STY_BASE_WORKERS_H_
