// Queue operations of the segmentation: the NQ item array's growth, and the offer heap of the
// pipeline's region growing (inline, for its inner loops), which keeps the exported heap's order in
// a lighter store of its own.
#ifndef STY_SEGMENT_QUEUES_H_
#define STY_SEGMENT_QUEUES_H_

#include <cstdint>

#include "stylizeTamro/types.h"

namespace sty::segment {

// Doubles the item array; false (queue untouched) when the memory cannot be had.
bool grow_nq(NQ* q);

// Doubles the item array until it holds count items; false when the memory cannot be had.
bool reserve_nq(NQ* q, int64_t count);

// The offer heap of region growing: one 64-bit word per offer, the key (a distance, 0 ... 138178)
// in the high half and what the grower needs to find the pixel and the offering region in the low
// half. Words are ordered by their high halves alone, with the comparisons of insert_PQ and
// HEAPIFY_PQ, so offers of equal key come out in exactly the exported heap's order. The array
// holds the waiting offers only and grows by doubling when it is full.
struct OfferHeap {
  uint64_t* entries = nullptr;  // entries[0 ... size - 1]: a min-heap on the high half
  int32_t size = 0;
  int32_t capacity = 0;
  bool out_of_memory = false;  // a push found the heap full and it could not grow: offers were lost
};

inline constexpr uint64_t kOfferKeyMask = ~uint64_t{0} << 32;

inline uint64_t make_offer(int32_t key, uint32_t payload) {
  return static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32 | payload;
}
inline int32_t offer_key(uint64_t entry) { return static_cast<int32_t>(entry >> 32); }
inline uint32_t offer_payload(uint64_t entry) { return static_cast<uint32_t>(entry); }

// Key of a below key of b, whatever their payloads (keys are not negative). Where a word is two
// registers, the high ones alone compare; elsewhere one mask and one compare of whole words.
inline bool key_below(uint64_t a, uint64_t b) {
#if UINTPTR_MAX == 0xFFFFFFFFu
  return static_cast<uint32_t>(a >> 32) < static_cast<uint32_t>(b >> 32);
#else
  return a < (b & kOfferKeyMask);
#endif
}

// Makes room for at least count waiting offers; false (heap untouched) when it cannot be had.
bool reserve_offers(OfferHeap* heap, int64_t count);
void release_offers(OfferHeap* heap);

// Adds an offer to a heap with room for it (size < capacity).
inline void push_offer_into_room(OfferHeap* heap, uint64_t entry) {
  uint64_t* e = heap->entries;
  int32_t i = heap->size++;
  // Rise only past strictly greater keys: an equal ancestor stays on top.
  while (i > 0) {
    const int32_t parent = (i - 1) >> 1;
    if (!key_below(entry, e[parent])) break;
    e[i] = e[parent];
    i = parent;
  }
  e[i] = entry;
}

inline void push_offer(OfferHeap* heap, uint64_t entry) {
  if (heap->size == heap->capacity && !reserve_offers(heap, int64_t{heap->capacity} + 1)) {
    heap->out_of_memory = true;
    return;
  }
  push_offer_into_room(heap, entry);
}

#if defined(__x86_64__)
// key_below as 0 or 1.
inline uint32_t below_bit(uint64_t a, uint64_t b) { return static_cast<uint32_t>(key_below(a, b)); }

// flag ? a : b for a flag of 0 or 1, in arithmetic: compilers make a branch of a select between
// two picks of the descent, which goes either way as often.
inline uint32_t pick(uint32_t flag, uint32_t a, uint32_t b) { return b ^ ((a ^ b) & (0u - flag)); }
#endif

// Removes and returns an offer with the smallest key; size > 0.
// The gap left at the top first sinks along the path of smaller children (the left one on equal
// keys) to the bottom without comparing with the moving last offer, which then rises back past
// every offer of that path whose key is not below its own. Keys never decrease down the path, so
// the offer ends where HEAPIFY_PQ stops, above the first child that is not strictly smaller. The
// descent has no unpredictable branch and takes two levels a step where it can: the four
// grandchildren lie side by side and load together with the children.
// On x86-64 it takes three levels a step first: the two children, four grandchildren and eight
// great-grandchildren of the gap load at once, every pair is compared at once, and the picks
// combine from the bottom up, so that a step waits for one load and three selects instead of two
// loads in a row. A 1080p photo's heap work takes 12 % less time that way; on ARM the step costs
// more instructions than it saves.
inline uint64_t pop_offer(OfferHeap* heap) {
  uint64_t* e = heap->entries;
  const uint64_t top = e[0];
  const int32_t size = --heap->size;
  if (size == 0) return top;
  const uint64_t last = e[size];
  int32_t gap = 0;
#if defined(__x86_64__)
  // The last gap with all eight great-grandchildren waiting: 8 * gap + 14 < size.
  const int32_t last_three_level_gap = (size - 15) >> 3;
  while (gap <= last_three_level_gap) {
    const uint64_t* c = e + 2 * gap + 1;
    const uint64_t* g = e + 4 * gap + 3;
    const uint64_t* gg = e + 8 * gap + 7;
    // The smaller great-grandchild under each grandchild, numbered 0 ... 7 from the left...
    const uint32_t under_g0 = 0 + below_bit(gg[1], gg[0]);
    const uint32_t under_g1 = 2 + below_bit(gg[3], gg[2]);
    const uint32_t under_g2 = 4 + below_bit(gg[5], gg[4]);
    const uint32_t under_g3 = 6 + below_bit(gg[7], gg[6]);
    // ... under the smaller grandchild of each child, then under the smaller child.
    const uint32_t under_c0 = pick(below_bit(g[1], g[0]), under_g1, under_g0);
    const uint32_t under_c1 = pick(below_bit(g[3], g[2]), under_g3, under_g2);
    const uint32_t right_side = below_bit(c[1], c[0]);
    const uint32_t path = pick(right_side, under_c1, under_c0);
    const int32_t child = 2 * gap + 1 + static_cast<int32_t>(right_side);
    const int32_t grandchild = 4 * gap + 3 + static_cast<int32_t>(path >> 1);
    const int32_t great_grandchild = 8 * gap + 7 + static_cast<int32_t>(path);
    e[gap] = e[child];
    e[child] = e[grandchild];
    e[grandchild] = e[great_grandchild];
    gap = great_grandchild;
  }
#endif
  while (4 * gap + 6 < size) {
    const int32_t left = 2 * gap + 1;
    const int32_t first_grandchild = 4 * gap + 3;
    const uint64_t* g = e + first_grandchild;
    const int32_t right_side = static_cast<int32_t>(key_below(e[left + 1], e[left]));
    const int32_t child = left + right_side;
    // The grandchildren under the smaller child, picked by address: a select here becomes a branch.
    const uint64_t g_left = g[2 * right_side];
    const uint64_t g_right = g[2 * right_side + 1];
    const int32_t grandchild =
        first_grandchild + 2 * right_side + static_cast<int32_t>(key_below(g_right, g_left));
    e[gap] = e[child];
    e[child] = e[grandchild];
    gap = grandchild;
  }
  int32_t right = 2 * gap + 2;
  while (right < size) {
    const int32_t child = right - static_cast<int32_t>(!key_below(e[right], e[right - 1]));
    e[gap] = e[child];
    gap = child;
    right = 2 * gap + 2;
  }
  if (right == size) {  // a lone left child
    e[gap] = e[right - 1];
    gap = right - 1;
  }
  while (gap > 0) {
    const int32_t parent = (gap - 1) >> 1;
    if (key_below(e[parent], last)) break;
    e[gap] = e[parent];
    gap = parent;
  }
  e[gap] = last;
  return top;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_QUEUES_H_
