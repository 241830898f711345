// The segmentation driver for a caller that keeps track of which region records are clean.
#ifndef STY_SEGMENT_SEGMENTER_H_
#define STY_SEGMENT_SEGMENTER_H_

#include <cstdint>

#include "base/workers.h"
#include "segment/label_capacity.h"
#include "segment/label_runs.h"
#include "segment/queues.h"
#include "segment/region_grow.h"
#include "stylizeTamro/segment.h"

namespace sty::segment {

// What is known to be clear already: the region records from records up to the pixel count (Lab
// sums and counts), and the reindexTable entries from table on.
struct ClearFrom {
  int64_t records;
  int64_t table;
};

constexpr ClearFrom kNothingClear = {INT64_MAX, INT64_MAX};

// Distance below which the first growing pass takes an offer.
constexpr int32_t kGrowThreshold = 90;

// What the caller's own passes over the frame take off the segmentation, each where it reads or
// writes the same pixels anyway.
struct Handover {
  // The runs of the carried labels, recorded as the carry-over wrote them (null: the segmentation
  // scans the labels for them).
  const CarriedRuns* carried = nullptr;
  // The pixels keep their labels from before the renumbering, the border taking them as it would
  // the new ones; the caller gives each pixel reindexTable[label] in its next pass.
  bool relabel_later = false;
  // Started on a worker when the final growing pass has only its heap work left, the longest time
  // the workers would wait: a job of the caller's that needs none of the segmentation.
  AsideJob aside;
};

// CS_TrappedBallSegment that grows on the caller's offer heap (null: on the model's PQ, as the
// exported passes do), numbers regions within *room, growing it when it may (null: the model's
// full arrays), and skips clearing what *clear says is clear, and leaves there the same bounds for
// the next call on this segmentation. The order-free steps run in bands on the workers (null: all
// on the caller), with the same result; in bands, the planes integral, blockMask and bestDistance
// end as scratch. False when a queue or the label room could not grow: the labels are then
// incomplete, though every array stays consistent with the bounds left in *clear. handover says
// what the caller has done or will do instead.
bool trapped_ball_segment(SegmentationModel* seg, OfferHeap* heap, ClearFrom* clear,
                          LabelRoom* room, Workers* workers, const Handover& handover = {});

}  // namespace sty::segment

#endif  // STY_SEGMENT_SEGMENTER_H_
