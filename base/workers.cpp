// Worker threads over pthreads: the job's fields change only under the mutex, and parts are taken
// from a ticket that carries the job's number, so a worker that joined a job late can never take a
// part of a later one with an earlier one's function; nobody waits for it to leave. The number has
// 54 bits, so it never comes round again however long a worker stalls. Workers spin a
// little before they sleep: the jobs of one frame come in quick succession, and a wake-up from
// sleep costs more than a small part.
#include "base/workers.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace sty {

constexpr int32_t kMaxWorkers = 64;
// The counters every thread polls, each on a cache line of its own, away from the mutex.
constexpr size_t kCacheLine = 64;

struct WorkerState {
  pthread_mutex_t mutex;
  pthread_cond_t wake;  // a job, an aside job or the stop was posted
  pthread_cond_t done;  // a worker left a job, or the aside job ended
  pthread_t threads[kMaxWorkers];
  int32_t thread_count = 0;

  // Bumped, after the fields, at every post: spinning workers watch it without the mutex.
  alignas(kCacheLine) std::atomic<uint32_t> posts{0};

  // The shared job; under the mutex, except the part counters.
  PartFn part = nullptr;
  void* arg = nullptr;
  int32_t parts = 0;
  uint64_t job = 0;  // number of the current job, 0 before the first
  // The job's number in the high bits, its next part in the low kPartBits.
  alignas(kCacheLine) std::atomic<uint64_t> ticket{0};
  alignas(kCacheLine) std::atomic<int32_t> parts_done{0};

  // The aside job; under the mutex.
  JobFn aside = nullptr;
  void* aside_arg = nullptr;
  bool aside_pending = false;
  bool aside_running = false;

  bool stopping = false;
};

namespace {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

constexpr int kSpins = 2000;
constexpr uint32_t kPartBits = 10;
constexpr int32_t kMaxParts = 1 << kPartBits;
constexpr uint64_t kPartMask = kMaxParts - 1;
// Inline on every target (ARMv7 has ldrexd/strexd): the library links no libatomic.
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Takes parts of job number job until none is left or a later job has begun; returns how many it
// ran.
int32_t take_parts(WorkerState* s, uint64_t job, PartFn part, void* arg, int32_t parts) {
  int32_t ran = 0;
  const uint64_t tag = job << kPartBits;
  uint64_t ticket = s->ticket.load(std::memory_order_relaxed);
  for (;;) {
    if ((ticket & ~kPartMask) != tag) return ran;
    const auto p = static_cast<int32_t>(ticket & kPartMask);
    if (p >= parts) return ran;
    if (!s->ticket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
      continue;  // ticket now holds the current value
    }
    part(arg, p);
    ++ran;
    ticket = s->ticket.load(std::memory_order_relaxed);
  }
}

void* worker_main(void* raw) {
  auto* s = static_cast<WorkerState*>(raw);
  uint32_t seen_posts = 0;
  uint64_t seen_job = 0;
  for (;;) {
    for (int i = 0; i < kSpins && s->posts.load(std::memory_order_acquire) == seen_posts; ++i) {
      relax();
    }
    pthread_mutex_lock(&s->mutex);
    while (!s->stopping && !s->aside_pending && s->job == seen_job) {
      pthread_cond_wait(&s->wake, &s->mutex);
    }
    seen_posts = s->posts.load(std::memory_order_relaxed);
    if (s->stopping) {
      pthread_mutex_unlock(&s->mutex);
      return nullptr;
    }
    if (s->aside_pending) {
      const JobFn job = s->aside;
      void* arg = s->aside_arg;
      s->aside_pending = false;
      s->aside_running = true;
      pthread_mutex_unlock(&s->mutex);
      job(arg);
      pthread_mutex_lock(&s->mutex);
      s->aside_running = false;
      pthread_cond_broadcast(&s->done);
      pthread_mutex_unlock(&s->mutex);
      continue;
    }
    seen_job = s->job;
    const PartFn part = s->part;
    void* arg = s->arg;
    const int32_t parts = s->parts;
    pthread_mutex_unlock(&s->mutex);
    const int32_t ran = take_parts(s, seen_job, part, arg, parts);
    if (ran == 0) continue;
    // The job's last part done: wake the caller if it sleeps. Counting under the mutex keeps the
    // wake-up from falling between its test and its wait.
    pthread_mutex_lock(&s->mutex);
    if (s->parts_done.fetch_add(ran, std::memory_order_release) + ran == parts) {
      pthread_cond_broadcast(&s->done);
    }
    pthread_mutex_unlock(&s->mutex);
  }
}

void post(WorkerState* s) {
  s->posts.fetch_add(1, std::memory_order_release);
  pthread_cond_broadcast(&s->wake);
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
  for (int32_t i = 0; i < threads - 1; ++i) {
    if (pthread_create(&s->threads[i], nullptr, worker_main, s) != 0) {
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
  pthread_mutex_lock(&s->mutex);
  s->stopping = true;
  post(s);
  pthread_mutex_unlock(&s->mutex);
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
  pthread_mutex_lock(&s->mutex);
  s->part = part;
  s->arg = arg;
  s->parts = parts;
  ++s->job;
  s->parts_done.store(0, std::memory_order_relaxed);
  s->ticket.store(s->job << kPartBits, std::memory_order_release);
  const uint64_t job = s->job;
  post(s);
  pthread_mutex_unlock(&s->mutex);

  const int32_t ran = take_parts(s, job, part, arg, parts);
  if (s->parts_done.fetch_add(ran, std::memory_order_acq_rel) + ran == parts) return;
  for (int i = 0; i < kSpins; ++i) {
    if (s->parts_done.load(std::memory_order_acquire) == parts) return;
    relax();
  }
  pthread_mutex_lock(&s->mutex);
  while (s->parts_done.load(std::memory_order_acquire) != parts) {
    pthread_cond_wait(&s->done, &s->mutex);
  }
  pthread_mutex_unlock(&s->mutex);
}

void start_aside(Workers* workers, JobFn job, void* arg) {
  WorkerState* s = workers->state;
  if (!s) {
    job(arg);
    return;
  }
  pthread_mutex_lock(&s->mutex);
  s->aside = job;
  s->aside_arg = arg;
  s->aside_pending = true;
  post(s);
  pthread_mutex_unlock(&s->mutex);
}

void wait_aside(Workers* workers) {
  WorkerState* s = workers->state;
  if (!s) return;
  pthread_mutex_lock(&s->mutex);
  while (s->aside_pending || s->aside_running) pthread_cond_wait(&s->done, &s->mutex);
  pthread_mutex_unlock(&s->mutex);
}

}  // namespace sty
