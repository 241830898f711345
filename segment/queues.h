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

// False when the queue could not grow: the item is dropped.
inline bool push_nq(NQ* q, int32_t x, int32_t y) {
  // Slots are not reused before a reset, so growth follows insertions, not waiting items.
  if (q->tail == q->capacity && !grow_nq(q)) return false;
  q->items[q->tail++] = NQItem{x, y};
  return true;
}

// The offer heap: elements[0 ... heapSize - 1] hold the items themselves as a min-heap on key, and
// the same positions of heapIndex hold their keys, so that sifting reads a dense array of keys and
// the item moves stay off its chain of comparisons. Storage grows with elementCount exactly as with
// insert_PQ. The comparisons are those of insert_PQ and HEAPIFY_PQ, and so is the order of equal
// keys. False when the store could not grow: the offer is dropped.
inline bool push_offer(PQ* q, const PQItem& item) {
  if (q->elementCount >= q->capacity && !grow_pq(q)) return false;
  ++q->elementCount;
  PQItem* heap = q->elements;
  int32_t* keys = q->heapIndex;
  int32_t i = q->heapSize++;
  // Rise only past strictly greater keys: an equal ancestor stays on top.
  while (i > 0) {
    const int32_t parent = (i - 1) >> 1;
    if (keys[parent] <= item.key) break;
    heap[i] = heap[parent];
    keys[i] = keys[parent];
    i = parent;
  }
  heap[i] = item;
  keys[i] = item.key;
  return true;
}

// Removes and returns an item with the smallest key; heapSize > 0.
// The gap left at the top first sinks along the path of smaller children (the left one on equal
// keys) to the bottom without comparing with the moving last item, which then rises back past every
// item of that path whose key is not below its own. Keys never decrease down the path, so the item
// ends where HEAPIFY_PQ stops, above the first child that is not strictly smaller. The descent has
// no unpredictable branch and takes two levels a step where it can: the four grandchildren's keys
// lie side by side and load together with the children's.
inline PQItem pop_offer(PQ* q) {
  PQItem* heap = q->elements;
  int32_t* keys = q->heapIndex;
  const PQItem top = heap[0];
  const int32_t size = --q->heapSize;
  if (size == 0) return top;
  const PQItem last = heap[size];
  int32_t gap = 0;
  while (4 * gap + 6 < size) {
    const int32_t left = 2 * gap + 1;
    const int32_t first_grandchild = 4 * gap + 3;
    const int32_t* g = keys + first_grandchild;
    const int32_t right_side = static_cast<int32_t>(keys[left + 1] < keys[left]);
    const int32_t child = left + right_side;
    const int32_t g_left = right_side ? g[2] : g[0];
    const int32_t g_right = right_side ? g[3] : g[1];
    const int32_t grandchild =
        first_grandchild + 2 * right_side + static_cast<int32_t>(g_right < g_left);
    heap[gap] = heap[child];
    keys[gap] = keys[child];
    heap[child] = heap[grandchild];
    keys[child] = keys[grandchild];
    gap = grandchild;
  }
  int32_t right = 2 * gap + 2;
  while (right < size) {
    const int32_t child = right - static_cast<int32_t>(keys[right] >= keys[right - 1]);
    heap[gap] = heap[child];
    keys[gap] = keys[child];
    gap = child;
    right = 2 * gap + 2;
  }
  if (right == size) {  // a lone left child
    heap[gap] = heap[right - 1];
    keys[gap] = keys[right - 1];
    gap = right - 1;
  }
  while (gap > 0) {
    const int32_t parent = (gap - 1) >> 1;
    if (keys[parent] < last.key) break;
    heap[gap] = heap[parent];
    keys[gap] = keys[parent];
    gap = parent;
  }
  heap[gap] = last;
  keys[gap] = last.key;
  return top;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_QUEUES_H_
