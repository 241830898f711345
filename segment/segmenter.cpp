// TEMPORARY STUB: replaced by the real implementation.
#include "stylizeTamro/segment.h"

void CS_TrappedBallSegment([[maybe_unused]] SegmentationModel* seg) {}
void CS_SegmentReIndex([[maybe_unused]] SegmentationModel* seg) {}
void CS_ComputeAveColor([[maybe_unused]] SegmentationModel* seg) {}
