// Segments small frames with arbitrary luma and colour and arbitrary carried labels, then checks
// that the result is a partition: every pixel labelled 1 ... n and every label used inside the
// border, or no region at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_partition(const SegmentationModel& seg) {
  const int32_t w = seg.width, h = seg.height, n = seg.regionCount;
  if (w < 3 || h < 3) return;
  if (n == 0) {
    for (int32_t i = 0; i < w * h; ++i) check(seg.labels[i] == 0);
    return;
  }
  check(n > 0 && n <= (w - 2) * (h - 2));
  std::vector<int32_t> interior_pixels(static_cast<size_t>(n) + 1, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t label = seg.labels[y * w + x];
      check(label >= 1 && label <= n);
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) ++interior_pixels[label];
    }
  }
  int64_t total = 0;
  for (int32_t label = 1; label <= n; ++label) {
    check(interior_pixels[label] > 0);
    check(seg.regionSizes[label - 1] == interior_pixels[label]);
    total += seg.regionSizes[label - 1];
  }
  check(total == static_cast<int64_t>(w - 2) * (h - 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Reduced frames are even-sized with a width that is a multiple of 4, as the frame API makes them.
  const int32_t w = 4 * (1 + data[0] % 8);  // 4 ... 32
  const int32_t h = 2 * (1 + data[1] % 12);  // 2 ... 24
  const uint8_t carry = data[2];
  data += 3;
  size -= 3;
  const int32_t p = w * h;

  std::vector<uint8_t> frame(static_cast<size_t>(p) * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = size ? data[i % size] : 0;

  SegmentationModel seg;
  CS_CreateTrappedballSegmentation(&seg, w, h);
  CS_LoadOneFrame(&seg, frame.data());

  // Carried labels as the label memory hands them over: any of 1 ... count on some pixels.
  if (carry & 1) {
    const int32_t count = 1 + static_cast<int32_t>(carry >> 1) % p;
    seg.regionCount = count;
    for (int32_t i = 0; i < p; ++i) {
      const uint8_t b = size ? data[(i * 7 + 3) % size] : 0;
      if (b & 1) seg.labels[i] = 1 + (b >> 1) % count;
    }
  }

  CS_TrappedBallSegment(&seg);
  CS_ComputeAveColor(&seg);
  check_partition(seg);
  CS_ClearSegmentationModel(&seg);
  return 0;
}
