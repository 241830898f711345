// Inline queue operations for the segmentation's inner loops. The NQ insertion is the one the
// exported insert_NQ runs; the offer heap keeps its items in heap order inside the PQ's element
// store, with the exported heap's comparisons, so equal keys come out in the same order.
#ifndef STY_SEGMENT_QUEUES_H_
#define STY_SEGMENT_QUEUES_H_

#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::segment {

// Doubles the item array; false (queue untouched) when the memory cannot be had.
bool grow_nq(NQ* q);

// Doubles both arrays of the PQ as insert_PQ does; false when either cannot be had.
bool grow_pq(PQ* q);

inline void push_nq(NQ* q, int32_t x, int32_t y) {
  // Slots are not reused before a reset, so growth follows insertions, not waiting items.
  if (q->tail == q->capacity && !grow_nq(q)) return;  // out of memory: the item is dropped
  q->items[q->tail++] = NQItem{x, y};
}

// The offer heap: elements[0 ... heapSize - 1] hold the items themselves as a min-heap on key.
// Storage grows with elementCount exactly as with insert_PQ. Sifting moves items where insert_PQ
// and HEAPIFY_PQ swap slot numbers; the comparisons, and so the order of equal keys, are theirs.
inline void push_offer(PQ* q, const PQItem& item) {
  if (q->elementCount >= q->capacity && !grow_pq(q)) return;  // out of memory: the offer is dropped
  ++q->elementCount;
  PQItem* heap = q->elements;
  int32_t i = q->heapSize++;
  // Rise only past strictly greater keys: an equal ancestor stays on top.
  while (i > 0) {
    const int32_t parent = (i - 1) >> 1;
    if (heap[parent].key <= item.key) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = item;
}

// Removes and returns an item with the smallest key; heapSize > 0.
inline PQItem pop_offer(PQ* q) {
  PQItem* heap = q->elements;
  const PQItem top = heap[0];
  const int32_t size = --q->heapSize;
  const PQItem last = heap[size];
  int32_t i = 0;
  // The left child before the right on equal keys; a child equal to the moving item stays below.
  for (;;) {
    const int32_t left = 2 * i + 1;
    const int32_t right = left + 1;
    int32_t smallest = i;
    int32_t smallest_key = last.key;
    if (left < size && heap[left].key < smallest_key) {
      smallest = left;
      smallest_key = heap[left].key;
    }
    if (right < size && heap[right].key < smallest_key) smallest = right;
    if (smallest == i) break;
    heap[i] = heap[smallest];
    i = smallest;
  }
  if (size > 0) heap[i] = last;
  return top;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_QUEUES_H_
