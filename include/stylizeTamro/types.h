/* Plain records shared by the frame API and the processing functions. Every field is 32 bits wide
 * on a 32-bit target; pointer fields own the buffer behind them. */
#ifndef STY_TYPES_H_
#define STY_TYPES_H_

#include <stdint.h>

#include "stylizeTamro/export.h"

STY_EXTERN_C_BEGIN

/* Whole-frame state: sizes, the reduced frames, the edge buffers and the previous frame's result.
 */
typedef struct StylizationModel {
  int32_t width;         /* full frame width W */
  int32_t height;        /* full frame height H */
  int32_t smallWidth;    /* W >> scaleShift */
  int32_t smallHeight;   /* H >> scaleShift */
  int32_t scaleShift;    /* log2 of the reduction factor; the frame API uses 1 */
  uint8_t* smallFrame;   /* reduced NV21 frame, (S * 3) >> 1 bytes, S = smallWidth * smallHeight */
  uint8_t* prevColor;    /* previous frame's 3-byte colour image, S * 3 bytes */
  uint8_t* edgeMapArray; /* edge weight curve, 256 entries in units of 1/256 */
  int32_t prevRegionCount; /* previous frame's region count */
  int32_t* prevLabels;     /* previous frame's labels, S entries */
  uint8_t* paintedFrame;   /* painted reduced NV21 frame in the first (S * 3) >> 1 of S * 3 bytes */
  uint32_t frameCount;     /* frames completed since creation; 0 marks the first frame */
  uint8_t* smoothLuma;     /* smoothed full-size luma, W * H bytes */
  uint8_t* edgeStrength;   /* full-size edge strengths, W * H bytes */
  int32_t* xIndex;         /* full-frame column of reduced column i: i << scaleShift */
  int32_t* yIndex;         /* full-frame row of reduced row j: j << scaleShift */
} StylizationModel;

/* Statistics of one region: colour sums or Lab sums, which share one pixel count. */
typedef struct RegionColorModel {
  int32_t colorSum[3]; /* sums of bytes 0, 1, 2 of the colour image */
  int32_t labSum[3];   /* sums of L, a, b of the Lab image */
  int32_t pixelCount;  /* pixels added since the last clear */
} RegionColorModel;

/* A pixel position in the FIFO queue. */
typedef struct NQItem {
  int32_t x; /* column */
  int32_t y; /* row */
} NQItem;

/* Growable FIFO queue; slots are reused only after Reset_NQ. */
typedef struct NQ {
  int32_t head;     /* index of the next item to extract */
  int32_t tail;     /* index of the next free slot = items inserted since the last reset */
  int32_t capacity; /* slots in items */
  NQItem* items;    /* capacity items */
} NQ;

/* One offer of a label to a pixel, keyed by distance. */
typedef struct PQItem {
  int32_t label; /* region label offered */
  int32_t x;     /* column */
  int32_t y;     /* row */
  int32_t key;   /* priority; the smallest comes out first */
} PQItem;

/* Growable min-heap of PQItems; items stay where they were stored, the heap moves slot numbers. */
typedef struct PQ {
  int32_t heapSize;     /* entries in the heap */
  int32_t capacity;     /* slots in elements and heapIndex */
  int32_t elementCount; /* items stored since the last emptying = next free slot */
  PQItem* elements;     /* capacity items, each written once */
  int32_t* heapIndex;   /* heap of slot numbers, children of i at 2i + 1 and 2i + 2 */
} PQ;

/* Working set of the segmentation of the reduced frame (w x h, P = w * h pixels). Labels are
 * 1-based; regions and reindexTable are indexed by label, the other per-region arrays hold label L
 * at L - 1. */
typedef struct SegmentationModel {
  int32_t width;             /* w */
  int32_t height;            /* h */
  uint8_t* color;            /* 3-byte colour image, P * 3 bytes */
  uint8_t* lab;              /* Lab image, P * 3 bytes */
  uint8_t* edgeMask;         /* 255 on edge pixels, 0 elsewhere, P bytes */
  RegionColorModel* regions; /* statistics per label, 2P + 1 records */
  int32_t* reindexTable;     /* new label per old label, 2P + 1 entries */
  int32_t regionCount;       /* labels in use */
  int32_t* labels;           /* label per pixel, 0 = none, P entries */
  int32_t* regionSizes;      /* pixel count of label i + 1, P entries */
  uint32_t* integral;        /* summed-area table of blockMask, P entries */
  uint8_t* regionColor;      /* mean colour, later Y, V, U triple, of label i + 1, P * 3 bytes */
  NQ* fifo;                  /* flood-fill queue */
  PQ* heap;                  /* region-growing queue */
  uint8_t* ballMask;         /* 1 where a fitted ball covers, P bytes */
  uint8_t* blockMask;        /* 1 where a ball may not be tested, P bytes */
  int32_t* bestDistance;     /* smallest Lab distance offered so far, P entries */
  uint8_t* regionHsv;        /* HSV of label i + 1 during colour transfer, P * 3 bytes */
  uint8_t* regionStyled;     /* restyled colour of label i + 1, P * 3 bytes */
} SegmentationModel;

STY_EXTERN_C_END

#endif /* STY_TYPES_H_ */
