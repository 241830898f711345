// The worker threads: every part of every job runs exactly once, whichever thread takes it, jobs
// follow one another without a part of one leaking into the next, workers that stopped waiting
// awake are woken for the next job, and an aside job runs while the caller goes on.
#include "base/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Workers, EveryPartOfEveryJobRunsOnce) {
  for (const int32_t threads : {1, 2, 3, 4, 16}) {
    sty::Workers workers;
    ASSERT_TRUE(sty::start_workers(&workers, threads));
    EXPECT_EQ(workers.threads, threads);
    // Many short jobs in a row, of changing size: a worker late for one must not run the next.
    for (int32_t job = 0; job < 300; ++job) {
      const int32_t parts = 1 + job % 37;
      std::vector<std::atomic<int32_t>> runs(static_cast<size_t>(parts));
      sty::for_each_part(&workers, parts, [&](int32_t p) { runs[static_cast<size_t>(p)] += 1; });
      for (int32_t p = 0; p < parts; ++p) {
        ASSERT_EQ(runs[static_cast<size_t>(p)].load(), 1) << threads << " threads, job " << job;
      }
    }
    sty::stop_workers(&workers);
    EXPECT_EQ(workers.state, nullptr);
  }
}

TEST(Workers, AsideJobRunsBesideTheParts) {
  for (const int32_t threads : {1, 2, 4}) {
    sty::Workers workers;
    ASSERT_TRUE(sty::start_workers(&workers, threads));
    for (int round = 0; round < 50; ++round) {
      int64_t aside_sum = 0;
      struct Aside {
        int64_t* sum;
      } aside{&aside_sum};
      sty::start_aside(
          &workers,
          [](void* arg) {
            for (int64_t i = 1; i <= 1000; ++i) *static_cast<Aside*>(arg)->sum += i;
          },
          &aside);
      std::atomic<int32_t> parts_run{0};
      sty::for_each_part(&workers, 8, [&](int32_t) { ++parts_run; });
      sty::wait_aside(&workers);
      EXPECT_EQ(parts_run.load(), 8);
      EXPECT_EQ(aside_sum, 500500);
    }
    sty::stop_workers(&workers);
  }
}

// Jobs with pauses between them shorter and longer than the workers wait awake, held and not: a
// worker that stopped spinning must still be woken for the next job.
TEST(Workers, JobsAfterPausesRunWhetherTheWorkersAreHeldOrNot) {
  sty::Workers workers;
  ASSERT_TRUE(sty::start_workers(&workers, 4));
  for (const bool held : {true, false}) {
    if (held) sty::hold_workers(&workers);
    for (const int pause_us : {0, 20, 100, 3000}) {
      for (int job = 0; job < 4; ++job) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
        std::atomic<int32_t> parts_run{0};
        sty::for_each_part(&workers, 16, [&](int32_t) { ++parts_run; });
        ASSERT_EQ(parts_run.load(), 16) << "held " << held << ", pause " << pause_us << " us";
      }
    }
    if (held) sty::release_workers(&workers);
  }
  sty::stop_workers(&workers);
}

TEST(Workers, BandsCoverTheRowsInOrderWithoutGaps) {
  for (const int32_t count : {0, 1, 7, 540}) {
    for (const int32_t parts : {1, 3, 16}) {
      int32_t next = 0;
      for (int32_t p = 0; p < parts; ++p) {
        const sty::Band band = sty::band_of(count, parts, p);
        EXPECT_EQ(band.first, next);
        EXPECT_GE(band.last, band.first);
        next = band.last;
      }
      EXPECT_EQ(next, count);
    }
  }
}

}  // namespace
