// Thousands of frames of the sample clip, forwards and backwards, with the style and the layout
// changing along the way: memory stays flat, labels stay within their arrays, and the same input
// history gives the same bytes again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stylizeTamro/stylize.h"
#include "stylizeTamro/types.h"
#include "support/test_support.h"

namespace {

constexpr int kFrames = 3000;

long resident_bytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

struct SoakResult {
  std::string digest;
  long resident_warm = 0;
  long resident_end = 0;
};

SoakResult soak(const sty::test::Video& clip) {
  const int w = clip.width, h = clip.height, n = static_cast<int>(clip.frames.size());
  const std::vector<std::vector<uint8_t>>& frames = clip.frames;
  SoakResult result;
  std::string digests;
  EXPECT_NE(Init_Stylization(w, h), nullptr);
  const int pixels = GSegmentModel->width * GSegmentModel->height;
  for (int k = 0; k < kFrames; ++k) {
    const int pass = k / n, index = pass % 2 == 0 ? k % n : n - 1 - k % n;  // ping-pong
    const int style = (k / 37) % 9;
    const bool i420 = (k / 101) % 2 == 1;
    std::vector<uint8_t> frame =
        i420 ? frames[index] : sty::test::i420_to_nv21(frames[index], w, h);
    EXPECT_EQ(Processing_Stylization(frame.data(), w, h, style, i420 ? STY_FORMAT_I420 : 0),
              STY_OK);
    const int count = GSegmentModel->regionCount;
    EXPECT_GE(count, 0);
    EXPECT_LE(count, pixels);
    for (int i = 0; i < pixels; ++i) {
      if (GSegmentModel->labels[i] < 0 || GSegmentModel->labels[i] > count) {
        ADD_FAILURE() << "frame " << k << ": label " << GSegmentModel->labels[i] << " of " << count;
        break;
      }
    }
    digests += sty::test::digest(frame);
    if (k == 600) result.resident_warm = resident_bytes();
  }
  result.resident_end = resident_bytes();
  Clear_Stylization();
  result.digest =
      sty::test::digest(reinterpret_cast<const uint8_t*>(digests.data()), digests.size());
  return result;
}

TEST(Soak, LongPlaybackIsStableAndRepeatable) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_FALSE(clip.frames.empty());
  const SoakResult first = soak(clip);
  const SoakResult second = soak(clip);
  EXPECT_EQ(first.digest, second.digest);
  ASSERT_GT(first.resident_warm, 0);
  // Once the queues have reached their size, nothing more is kept from frame to frame.
  ASSERT_GT(second.resident_warm, 0);
  EXPECT_LE(first.resident_end - first.resident_warm, 256 * 1024);
  EXPECT_LE(second.resident_end - second.resident_warm, 256 * 1024);
}

}  // namespace
