/* Work queues and the trapped-ball segmentation of the reduced frame. */
#ifndef STY_SEGMENT_H_
#define STY_SEGMENT_H_

#include <stdint.h>

#include "stylizeTamro/export.h"
#include "stylizeTamro/neighbours.h"
#include "stylizeTamro/types.h"

STY_EXTERN_C_BEGIN

/* ---- FIFO queue
 * ---------------------------------------------------------------------------------- */

/* New empty queue with capacity slots (0 selects 4096). Returns NULL if an allocation fails. */
STY_API NQ* create_NQ(uint32_t capacity);
/* Frees the item array and the record; NULL is ignored. */
STY_API void destroy_NQ(NQ* q);
/* Appends a copy of item, doubling the array when every slot since the last reset is used. */
STY_API void insert_NQ(NQ* q, const NQItem* item);
/* The oldest waiting item, or NULL when none waits. Valid until the next insert_NQ. */
STY_API NQItem* extract_NQ(NQ* q);
/* Empties the queue (head = tail = 0), keeping its storage; NULL is ignored. */
STY_API void Reset_NQ(NQ* q);

/* ---- Priority queue
 * ------------------------------------------------------------------------------ */

/* New empty min-heap with capacity slots (0 selects 4096). Returns NULL if an allocation fails. */
STY_API PQ* create_PQ(uint32_t capacity);
/* Frees both arrays and the record; NULL is ignored. */
STY_API void destroy_PQ(PQ* q);
/* Stores a copy of item and sifts it up past strictly greater keys only. */
STY_API void insert_PQ(PQ* q, const PQItem* item);
/* Removes the top and returns its item (smallest key); the heap must not be empty. Valid until the
 * next insert_PQ. */
STY_API PQItem* extract_PQ(PQ* q);
/* Sifts heap position i down; on equal keys the left child wins and a parent equal to its child
 * stays. */
STY_API void HEAPIFY_PQ(PQ* q, int32_t i);

/* ---- Frame loading and edge mask
 * ----------------------------------------------------------------- */

/* Loads a reduced NV21 frame of seg's size: clears labels and regionCount, fills color, lab
 * (packed, 3 * width bytes a row, whatever the width) and the 0/255 edgeMask (gradient of the luma
 * above 10). Region records, bestDistance and the queues keep what they held. */
STY_API void CS_LoadOneFrame(SegmentationModel* seg, const uint8_t* frame);
/* Identical to CS_LoadOneFrame; the frame API uses it for 176 x 144 input frames. */
STY_API void CS_LoadOneFrame_Qcif(SegmentationModel* seg, const uint8_t* frame);

/* Gradient |left - right| + |up - down| of a width x height plane into dst (distinct), the vertical
 * term added to dst with 8-bit wrap-around; corners and the first/last column's horizontal term are
 * not written. */
STY_API void CS_SobelSmooth(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* CS_SobelSmooth, then every byte of dst becomes 255 if above threshold, else 0. */
STY_API void CS_EdgeDetect(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                           int32_t threshold);

/* ---- Trapped-ball fill
 * --------------------------------------------------------------------------- */

/* Inclusive summed-area table of a width x height byte mask. */
STY_API void CS_ComputeIntegralData(uint32_t* table, const uint8_t* mask, int32_t width,
                                    int32_t height);
/* Fits square balls of the given radius between edges and labelled pixels and labels every
 * 4-connected area they cover as a new region, numbered on from regionCount in raster order of the
 * area's first pixel. Labels stay within 1 ... 2 * width * height (the capacity of regions): once
 * the next one would leave that range (a regionCount at or above the capacity, or negative) no
 * further region is created, and the covered pixels not yet labelled stay unlabelled for
 * CS_GrowByColorFinal. A negative radius fits no ball. */
STY_API void CS_SegmentFillball(SegmentationModel* seg, int32_t radius);

/* ---- Region growing
 * ------------------------------------------------------------------------------ */

/* floor(dL^2 / 8) + da^2 + db^2 between the mean (L, a, b) and a Lab pixel; INT32_MIN when that
 * exceeds the int32 range (only for means far outside 0 ... 255). */
STY_API int32_t CS_DistanceLab(int32_t L, int32_t a, int32_t b, const uint8_t* pixel);
/* Grows labelled regions over unlabelled non-edge pixels, border included, closest offer first, by
 * offers closer than threshold. Fills bestDistance with 0x0F bytes first; does nothing more when
 * height <= 2. Every label present needs a record with a pixelCount of at least 1. */
STY_API void CS_GrowByColor(SegmentationModel* seg, int32_t threshold);
/* Grows all regions over the rest of the interior, edges included, without threshold. Must follow
 * CS_GrowByColor in the same frame: it reuses the bestDistance that pass left. */
STY_API void CS_GrowByColorFinal(SegmentationModel* seg);

/* ---- Driver
 * -------------------------------------------------------------------------------------- */

/* Segments a loaded frame (carried labels in 1 ... regionCount, within 1 ... 2 * width * height, or
 * none with regionCount 0) into labels 1 ... regionCount, border included, or leaves regionCount 0
 * and every label 0 when no region forms. Rebuilds the Lab sums of records 0 ... width * height - 1
 * and of any record up to regionCount beyond them. */
STY_API void CS_TrappedBallSegment(SegmentationModel* seg);
/* Renumbers labels (any of 0 ... 2 * width * height) in raster order of their first interior pixel,
 * rebuilds colorSum and pixelCount from the interior pixels, then copies the labels just inside the
 * border onto it (columns first, so each corner takes its diagonal neighbour). */
STY_API void CS_SegmentReIndex(SegmentationModel* seg);
/* regionColor (mean of each colour byte, (sum * (2^20 / n)) >> 20) and regionSizes of labels
 * 1 ... regionCount, at entries 0 ... regionCount - 1, from the records CS_SegmentReIndex built. */
STY_API void CS_ComputeAveColor(SegmentationModel* seg);

/* Gradient weights {1, 0, -1}: before, at and after the centre. */
extern STY_API const int32_t SobelArray[3];
/* Ball radii of the two fills, {4, 1}. */
extern STY_API const int32_t RadiusArray[2];

STY_EXTERN_C_END

#endif /* STY_SEGMENT_H_ */
