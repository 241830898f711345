// Worker threads over pthreads. A job is handed over without the mutex: the caller publishes its
// fields under a sequence number (odd while it rewrites them), and each part is claimed by a word
// that carries the job's number, so a worker that read the fields late can never take a part of a
// later job with an earlier one's function, and nobody waits for it to leave. Each thread claims
// the parts of its own seat first, the seat-th of as many nearly equal runs of parts as there are
// threads, and then any left, so that in job after job, however many parts each has, the same
// thread takes the same stretch of rows while they are in its caches: the bands bound by memory
// gain more from that than from the first free thread taking the next band. The number has 63
// bits, so it never comes round again however long a worker stalls. Workers spin a while before
// they sleep, and the mutex and the condition variables serve only those that sleep: the jobs of
// one frame come in quick succession, and a wake-up from sleep costs more than a small part, more
// still when three workers queue for one mutex to read a job.
#include "base/workers.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace sty {

constexpr int32_t kMaxWorkers = 64;
constexpr int32_t kMaxParts = 1024;
// The counters every thread polls or bumps, each on a cache line of its own.
constexpr size_t kCacheLine = 64;

enum AsideState : int32_t { kAsideIdle, kAsidePending, kAsideRunning };

struct WorkerState {
  // For the threads that sleep: wake, a worker waits for a post; done, the caller waits for the
  // job's last part or for the aside job.
  pthread_mutex_t mutex;
  pthread_cond_t wake;
  pthread_cond_t done;
  pthread_t threads[kMaxWorkers];
  int32_t thread_count = 0;
  int32_t seats = 1;         // the threads that share a job, set before any starts
  uint64_t jobs_posted = 0;  // the caller's own count
  // What each worker starts with: the caller has seat 0.
  struct Seat {
    WorkerState* state;
    int32_t index;
  } worker_seats[kMaxWorkers];

  // Bumped, after what it announces, at every post: spinning workers watch it.
  alignas(kCacheLine) std::atomic<uint32_t> posts{0};
  // Workers asleep on wake, or about to be: a post takes the mutex to wake them only when some are.
  alignas(kCacheLine) std::atomic<int32_t> sleepers{0};
  // The caller asleep on done, or about to be.
  alignas(kCacheLine) std::atomic<bool> caller_sleeps{false};
  // Between hold_workers and release_workers.
  alignas(kCacheLine) std::atomic<bool> held{false};

  // The shared job: sequence is twice its number once the fields hold it, odd while they change.
  alignas(kCacheLine) std::atomic<uint64_t> sequence{0};
  std::atomic<PartFn> part{nullptr};
  std::atomic<void*> arg{nullptr};
  std::atomic<int32_t> parts{0};
  alignas(kCacheLine) std::atomic<int32_t> parts_done{0};
  // Part p of job n is free while claims[p] holds 2n and taken once it holds 2n + 1.
  alignas(kCacheLine) std::atomic<uint64_t> claims[kMaxParts] = {};

  // The aside job: fields written before the state turns pending, read once a worker claims it.
  alignas(kCacheLine) std::atomic<int32_t> aside_state{kAsideIdle};
  std::atomic<JobFn> aside{nullptr};
  std::atomic<void*> aside_arg{nullptr};

  std::atomic<bool> stopping{false};
};

namespace {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

int64_t now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// How long a thread spins before it sleeps, by the clock rather than by a count of pause
// instructions, which take 20 ns on one core and 1 ns on another: kSpinNs, and while the caller
// holds the workers, kHeldSpinNs, long enough for a large frame's sequential steps. Past kSpinNs a
// spinning thread yields its core between looks, so that a thread of the caller's that shares it
// runs on.
constexpr int64_t kSpinNs = 50000;
constexpr int64_t kHeldSpinNs = 2000000;
constexpr int kPollsPerClockRead = 16;

// Whether ready() turned true within the spin window.
template <typename Ready>
bool spin_until(const WorkerState* s, const Ready& ready) {
  const int64_t start = now_ns();
  for (;;) {
    for (int i = 0; i < kPollsPerClockRead; ++i) {
      if (ready()) return true;
      relax();
    }
    const int64_t spun = now_ns() - start;
    if (spun < kSpinNs) continue;
    if (spun >= kHeldSpinNs || !s->held.load(std::memory_order_relaxed)) return ready();
    sched_yield();
  }
}

// Inline on every target (ARMv7 has ldrexd/strexd): the library links no libatomic.
static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(std::atomic<PartFn>::is_always_lock_free);

// Takes parts of job number job, those of its seat first, until none is left or a later job has
// begun; returns how many it ran.
int32_t take_parts(WorkerState* s, uint64_t job, PartFn part, void* arg, int32_t parts,
                   int32_t seat) {
  int32_t ran = 0;
  const auto run_if_free = [&](int32_t p) {
    uint64_t free = 2 * job;
    if (s->claims[p].load(std::memory_order_relaxed) != free ||
        !s->claims[p].compare_exchange_strong(free, free + 1, std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
      return;
    }
    part(arg, p);
    ++ran;
  };
  const Band own = band_of(parts, s->seats, seat);
  for (int32_t p = own.first; p < own.last; ++p) run_if_free(p);
  // Then the others' parts from the end, where their owners come last.
  for (int32_t p = parts - 1; p >= 0; --p) run_if_free(p);
  return ran;
}

// Wakes the threads asleep on cond, if any might be: the change they wait for was made before
// (sequentially consistent, as their test of it after announcing themselves), so either they
// see it or they are waiting by the time the mutex is ours.
void wake_sleepers(WorkerState* s, pthread_cond_t* cond) {
  pthread_mutex_lock(&s->mutex);
  pthread_cond_broadcast(cond);
  pthread_mutex_unlock(&s->mutex);
}

void post(WorkerState* s) {
  s->posts.fetch_add(1);
  if (s->sleepers.load() > 0) wake_sleepers(s, &s->wake);
}

// The caller's wait for done() to turn true: spinning first, then asleep on done.
template <typename Done>
void wait_until(WorkerState* s, const Done& finished) {
  if (spin_until(s, finished)) return;
  pthread_mutex_lock(&s->mutex);
  s->caller_sleeps.store(true);
  while (!finished()) pthread_cond_wait(&s->done, &s->mutex);
  s->caller_sleeps.store(false, std::memory_order_relaxed);
  pthread_mutex_unlock(&s->mutex);
}

// Tells the caller that what it waits for is done, waking it if it may be asleep.
void report_done(WorkerState* s) {
  if (s->caller_sleeps.load()) wake_sleepers(s, &s->done);
}

struct Job {
  uint64_t number;
  PartFn part;
  void* arg;
  int32_t parts;
};

// The job as it stands, its fields read whole.
Job read_job(const WorkerState* s) {
  for (;;) {
    const uint64_t sequence = s->sequence.load(std::memory_order_acquire);
    if ((sequence & 1) == 0) {
      // Acquire loads: a field that a later job wrote brings its odd sequence along.
      const Job job{sequence / 2, s->part.load(std::memory_order_acquire),
                    s->arg.load(std::memory_order_acquire),
                    s->parts.load(std::memory_order_acquire)};
      if (s->sequence.load(std::memory_order_relaxed) == sequence) return job;
    }
    relax();
  }
}

void run_aside(WorkerState* s) {
  int32_t pending = kAsidePending;
  if (!s->aside_state.compare_exchange_strong(pending, kAsideRunning, std::memory_order_acquire)) {
    return;  // another worker has it
  }
  s->aside.load(std::memory_order_relaxed)(s->aside_arg.load(std::memory_order_relaxed));
  s->aside_state.store(kAsideIdle);
  report_done(s);
}

void* worker_main(void* raw) {
  const auto* seat = static_cast<const WorkerState::Seat*>(raw);
  WorkerState* s = seat->state;
  uint32_t seen_posts = 0;
  uint64_t seen_job = 0;
  for (;;) {
    const auto posted = [&] { return s->posts.load(std::memory_order_acquire) != seen_posts; };
    if (!spin_until(s, posted)) {
      pthread_mutex_lock(&s->mutex);
      s->sleepers.fetch_add(1);
      while (s->posts.load() == seen_posts) pthread_cond_wait(&s->wake, &s->mutex);
      s->sleepers.fetch_sub(1, std::memory_order_relaxed);
      pthread_mutex_unlock(&s->mutex);
    }
    seen_posts = s->posts.load(std::memory_order_acquire);
    if (s->stopping.load(std::memory_order_relaxed)) return nullptr;
    if (s->aside_state.load(std::memory_order_relaxed) == kAsidePending) run_aside(s);
    const Job job = read_job(s);
    if (job.number == seen_job) continue;
    seen_job = job.number;
    const int32_t ran = take_parts(s, job.number, job.part, job.arg, job.parts, seat->index);
    // The job's last part done: the caller may be asleep.
    if (ran > 0 && s->parts_done.fetch_add(ran) + ran == job.parts) report_done(s);
  }
}

}  // namespace

bool start_workers(Workers* workers, int32_t threads) {
  *workers = Workers{};
  if (threads <= 1) return true;
  if (threads - 1 > kMaxWorkers) return false;
  // Rounded up to whole lines, as aligned_alloc asks.
  const size_t bytes = (sizeof(WorkerState) + kCacheLine - 1) / kCacheLine * kCacheLine;
  void* memory = std::aligned_alloc(kCacheLine, bytes);
  if (!memory) return false;
  auto* s = new (memory) WorkerState;
  const bool synced = pthread_mutex_init(&s->mutex, nullptr) == 0;
  const bool woken = synced && pthread_cond_init(&s->wake, nullptr) == 0;
  const bool finished = woken && pthread_cond_init(&s->done, nullptr) == 0;
  if (!finished) {
    if (woken) pthread_cond_destroy(&s->wake);
    if (synced) pthread_mutex_destroy(&s->mutex);
    s->~WorkerState();
    std::free(s);
    return false;
  }
  workers->state = s;
  workers->threads = 1;
  s->seats = threads;
  for (int32_t i = 0; i < threads - 1; ++i) {
    s->worker_seats[i] = {s, i + 1};
    if (pthread_create(&s->threads[i], nullptr, worker_main, &s->worker_seats[i]) != 0) {
      stop_workers(workers);
      return false;
    }
    s->thread_count = i + 1;
    workers->threads = i + 2;
  }
  return true;
}

void stop_workers(Workers* workers) {
  WorkerState* s = workers->state;
  if (!s) return;
  s->stopping.store(true, std::memory_order_relaxed);
  post(s);
  for (int32_t i = 0; i < s->thread_count; ++i) pthread_join(s->threads[i], nullptr);
  pthread_cond_destroy(&s->done);
  pthread_cond_destroy(&s->wake);
  pthread_mutex_destroy(&s->mutex);
  s->~WorkerState();
  std::free(s);
  *workers = Workers{};
}

void run_parts(Workers* workers, int32_t parts, PartFn part, void* arg) {
  WorkerState* s = workers->state;
  if (!s || parts <= 1 || parts > kMaxParts) {
    for (int32_t p = 0; p < parts; ++p) part(arg, p);
    return;
  }
  // Every part of the job before is done, but a worker may still be reading its fields: the odd
  // sequence tells it to read again.
  const uint64_t job = ++s->jobs_posted;
  s->sequence.store(2 * job - 1, std::memory_order_relaxed);
  s->part.store(part, std::memory_order_release);
  s->arg.store(arg, std::memory_order_release);
  s->parts.store(parts, std::memory_order_release);
  s->parts_done.store(0, std::memory_order_relaxed);
  for (int32_t p = 0; p < parts; ++p) s->claims[p].store(2 * job, std::memory_order_relaxed);
  s->sequence.store(2 * job, std::memory_order_release);
  post(s);

  const int32_t ran = take_parts(s, job, part, arg, parts, 0);
  if (s->parts_done.fetch_add(ran) + ran == parts) return;
  wait_until(s, [&] { return s->parts_done.load() == parts; });
}

void hold_workers(Workers* workers) {
  if (workers->state) workers->state->held.store(true, std::memory_order_relaxed);
}

void release_workers(Workers* workers) {
  if (workers->state) workers->state->held.store(false, std::memory_order_relaxed);
}

void start_aside(Workers* workers, JobFn job, void* arg) {
  WorkerState* s = workers->state;
  if (!s) {
    job(arg);
    return;
  }
  s->aside.store(job, std::memory_order_relaxed);
  s->aside_arg.store(arg, std::memory_order_relaxed);
  s->aside_state.store(kAsidePending, std::memory_order_release);
  post(s);
}

void wait_aside(Workers* workers) {
  WorkerState* s = workers->state;
  if (!s) return;
  wait_until(s, [&] { return s->aside_state.load() == kAsideIdle; });
}

}  // namespace sty
