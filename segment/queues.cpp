// The FIFO queue of the flood fill and the min-heap of region growing.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "segment/queues.h"
#include "stylizeTamro/segment.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(NQ) == 16 && sizeof(NQItem) == 8);
static_assert(sizeof(PQ) == 20 && sizeof(PQItem) == 16);
static_assert(offsetof(PQ, heapIndex) == 16 && offsetof(PQItem, key) == 12);
#endif

namespace {

constexpr uint32_t kDefaultCapacity = 4096;

// Doubles an array of slots elements of size bytes; NULL (array untouched) when that cannot be had.
void* grow_array(void* array, int32_t slots, size_t size) {
  if (slots <= 0 || slots > INT32_MAX / 2) return nullptr;
  return std::realloc(array, static_cast<size_t>(slots) * 2 * size);
}

int32_t key_at(const PQ* q, int32_t position) { return q->elements[q->heapIndex[position]].key; }

// Doubles both arrays of the PQ; false when either cannot be had.
bool grow_pq(PQ* q) {
  void* elements = grow_array(q->elements, q->capacity, sizeof(PQItem));
  if (!elements) return false;
  q->elements = static_cast<PQItem*>(elements);
  void* index = grow_array(q->heapIndex, q->capacity, sizeof(int32_t));
  if (!index) return false;  // elements grew already; capacity stays until both have
  q->heapIndex = static_cast<int32_t*>(index);
  q->capacity *= 2;
  return true;
}

void swap_positions(PQ* q, int32_t a, int32_t b) {
  const int32_t slot = q->heapIndex[a];
  q->heapIndex[a] = q->heapIndex[b];
  q->heapIndex[b] = slot;
}

}  // namespace

namespace sty::segment {

bool grow_nq(NQ* q) {
  void* grown = grow_array(q->items, q->capacity, sizeof(NQItem));
  if (!grown) return false;
  q->items = static_cast<NQItem*>(grown);
  q->capacity *= 2;
  return true;
}

bool reserve_nq(NQ* q, int64_t count) {
  while (q->capacity < count) {
    if (!grow_nq(q)) return false;
  }
  return true;
}

bool reserve_offers(OfferHeap* heap, int64_t count) {
  if (count <= heap->capacity) return true;
  if (count > INT32_MAX) return false;
  int64_t capacity = heap->capacity > 0 ? heap->capacity : kDefaultCapacity;
  while (capacity < count) capacity *= 2;
  capacity = std::min<int64_t>(capacity, INT32_MAX);
  void* grown = std::realloc(heap->entries, static_cast<size_t>(capacity) * sizeof(uint64_t));
  if (!grown) return false;
  // Touched now, so that no pass meets the new pages one fault at a time.
  std::memset(static_cast<uint64_t*>(grown) + heap->capacity, 0,
              static_cast<size_t>(capacity - heap->capacity) * sizeof(uint64_t));
  heap->entries = static_cast<uint64_t*>(grown);
  heap->capacity = static_cast<int32_t>(capacity);
  return true;
}

void release_offers(OfferHeap* heap) {
  std::free(heap->entries);
  *heap = OfferHeap{};
}

}  // namespace sty::segment

NQ* create_NQ(uint32_t capacity) {
  if (capacity == 0) capacity = kDefaultCapacity;
  if (capacity > INT32_MAX) return nullptr;
  NQ* q = static_cast<NQ*>(std::malloc(sizeof(NQ)));
  if (!q) return nullptr;
  q->items = static_cast<NQItem*>(std::malloc(static_cast<size_t>(capacity) * sizeof(NQItem)));
  if (!q->items) {
    std::free(q);
    return nullptr;
  }
  q->head = q->tail = 0;
  q->capacity = static_cast<int32_t>(capacity);
  return q;
}

void destroy_NQ(NQ* q) {
  if (!q) return;
  std::free(q->items);
  std::free(q);
}

void insert_NQ(NQ* q, const NQItem* item) {
  // Slots are not reused before a reset, so growth follows insertions, not waiting items. An item
  // that finds the queue full when it cannot grow is dropped.
  if (q->tail == q->capacity && !sty::segment::grow_nq(q)) return;
  q->items[q->tail++] = *item;
}

NQItem* extract_NQ(NQ* q) {
  if (q->head == q->tail) return nullptr;
  return &q->items[q->head++];
}

void Reset_NQ(NQ* q) {
  if (q) q->head = q->tail = 0;
}

PQ* create_PQ(uint32_t capacity) {
  if (capacity == 0) capacity = kDefaultCapacity;
  if (capacity > INT32_MAX) return nullptr;
  PQ* q = static_cast<PQ*>(std::malloc(sizeof(PQ)));
  if (!q) return nullptr;
  q->elements = static_cast<PQItem*>(std::malloc(static_cast<size_t>(capacity) * sizeof(PQItem)));
  q->heapIndex =
      static_cast<int32_t*>(std::malloc(static_cast<size_t>(capacity) * sizeof(int32_t)));
  if (!q->elements || !q->heapIndex) {
    destroy_PQ(q);
    return nullptr;
  }
  q->heapSize = q->elementCount = 0;
  q->capacity = static_cast<int32_t>(capacity);
  return q;
}

void destroy_PQ(PQ* q) {
  if (!q) return;
  std::free(q->heapIndex);
  std::free(q->elements);
  std::free(q);
}

void insert_PQ(PQ* q, const PQItem* item) {
  if (q->elementCount >= q->capacity && !grow_pq(q)) return;  // the offer is dropped
  const int32_t slot = q->elementCount++;
  q->elements[slot] = *item;
  int32_t i = q->heapSize++;
  q->heapIndex[i] = slot;
  // Rise only past strictly greater keys: an equal ancestor stays on top.
  while (i > 0) {
    const int32_t parent = (i - 1) >> 1;
    if (key_at(q, parent) <= key_at(q, i)) break;
    swap_positions(q, parent, i);
    i = parent;
  }
}

PQItem* extract_PQ(PQ* q) {
  const int32_t top = q->heapIndex[0];
  q->heapIndex[0] = q->heapIndex[q->heapSize - 1];
  --q->heapSize;
  HEAPIFY_PQ(q, 0);
  return &q->elements[top];
}

void HEAPIFY_PQ(PQ* q, int32_t i) {
  for (;;) {
    const int32_t left = 2 * i + 1;
    const int32_t right = 2 * i + 2;
    int32_t smallest = i;
    if (left < q->heapSize && key_at(q, left) < key_at(q, smallest)) smallest = left;
    if (right < q->heapSize && key_at(q, right) < key_at(q, smallest)) smallest = right;
    if (smallest == i) return;
    swap_positions(q, i, smallest);
    i = smallest;
  }
}
