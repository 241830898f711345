// Region growing for the pipeline, and its steps shared with the tests.
#ifndef STY_SEGMENT_REGION_GROW_H_
#define STY_SEGMENT_REGION_GROW_H_

#include <cstdint>

#include "base/float_convert.h"
#include "base/workers.h"
#include "segment/queues.h"
#include "segment/region_mean.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// mean_scale(n), 2^20 / n truncated: every pop of the growing passes waits for it before it can
// weigh the pixel's neighbours. Where the target divides integers in hardware the division is the
// quickest way (a 1080p photo grows 1 ms faster on x86-64 than through the float quotient below).
// Where it is a library call (ARMv7 without the divide extension), the float quotient stands in:
// it is correctly rounded, and 2^20 / n lies at least 1/n from the integers around it unless it is
// one, more than half a float step (at most 1/(16n)) there: truncating gives the exact quotient for
// n up to 2^24. Above that n rounds on conversion, but the quotient stays below 1 and truncates to
// 0 as it should. Counts below 1 break the records' contract and keep the division.
inline int32_t growing_mean_scale(int32_t n) {
#if defined(__arm__) && !defined(__ARM_FEATURE_IDIV)
  if (n < 1) return mean_scale(n);
  return truncate_to_int32(1048576.0f / static_cast<float>(n));
#else
  return mean_scale(n);
#endif
}

// A job for a worker of its own (start_aside) while the caller grows regions alone: job null for
// none. Whoever hands it over waits for it.
struct AsideJob {
  JobFn job = nullptr;
  void* arg = nullptr;
};

// CS_GrowByColor and CS_GrowByColorFinal on the caller's offer heap, with the same result; with a
// null heap, on the model's PQ as the exported passes use it. On the heap, the seeding runs in
// bands on the workers when there are any (null: none), and seg->integral ends as scratch. False
// when the queue could not grow: offers were lost. A heap's positions must fit 30 bits, as every
// frame of the pipeline's sizes does (the half-size frame has at most 2^24 pixels). The final pass
// starts aside once its heap work is all that is left, on every path.
bool grow_by_color(SegmentationModel* seg, OfferHeap* heap, int32_t threshold, Workers* workers);
bool grow_by_color_final(SegmentationModel* seg, OfferHeap* heap, Workers* workers,
                         const AsideJob& aside = {});

}  // namespace sty::segment

#endif  // STY_SEGMENT_REGION_GROW_H_
