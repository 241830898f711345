// The trapped-ball fill: the ball mask made (ball_fill.h), then every 4-connected area of ball
// pixels not yet labelled becomes a new region.
#ifndef STY_SEGMENT_BALL_FLOOD_H_
#define STY_SEGMENT_BALL_FLOOD_H_

#include "base/workers.h"
#include "segment/label_capacity.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// Labels each 4-connected area of pixels with ballMask != 0 and label 0 with the next label from
// regionCount + 1, in the raster order of the areas' first pixels, and sets its record's Lab sums
// and pixel count to those of exactly its pixels: what flooding every area from its first pixel
// gives. Labels stop at the room (null: the model's full arrays); the areas past it stay
// unlabelled, and so do all when regionCount is negative. The areas are found as runs of pixels in
// bands of rows on the workers (null: on the caller), kept in the items of the model's fifo, which
// grows when they need more. False when the fifo or the label room could not grow: then no area,
// or only the areas before the one that found no room, are labelled.
bool flood_balls(SegmentationModel* seg, LabelRoom* room, Workers* workers);

// CS_SegmentFillball with the labels' room (null: the model's full arrays) and workers (null: all
// on the caller): the ball mask (mark_ball_mask), then its areas flooded (flood_balls); false when
// the fifo or the label-indexed arrays could not grow and ball pixels stayed unlabelled.
bool fill_balls(SegmentationModel* seg, int32_t radius, LabelRoom* room, Workers* workers);

}  // namespace sty::segment

#endif  // STY_SEGMENT_BALL_FLOOD_H_
