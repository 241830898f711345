// The FIFO and the min-heap: growth rules and the order in which equal keys come out.
#include <gtest/gtest.h>

#include <vector>

#include "stylizeTamro/segment.h"

namespace {

TEST(Queues, FifoDefaultCapacityAndGrowthCountsInsertionsNotWaitingItems) {
  NQ* q = create_NQ(0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->capacity, 4096);
  EXPECT_EQ(q->head, 0);
  EXPECT_EQ(q->tail, 0);
  for (int i = 0; i < 4096; ++i) {
    const NQItem item{i, -i};
    insert_NQ(q, &item);
    const NQItem* out = extract_NQ(q);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->x, i);
    EXPECT_EQ(out->y, -i);
  }
  EXPECT_EQ(q->capacity, 4096);
  EXPECT_EQ(extract_NQ(q), nullptr);  // empty
  const NQItem item{7, 8};
  insert_NQ(q, &item);  // the 4097th insertion since the reset grows, though nothing waits
  EXPECT_EQ(q->capacity, 8192);
  EXPECT_EQ(q->tail, 4097);
  Reset_NQ(q);
  EXPECT_EQ(q->head, 0);
  EXPECT_EQ(q->tail, 0);
  EXPECT_EQ(q->capacity, 8192);
  insert_NQ(q, &item);
  EXPECT_EQ(&q->items[0], extract_NQ(q));
  Reset_NQ(nullptr);
  destroy_NQ(q);
}

TEST(Queues, FifoExplicitCapacityKeepsOrderAcrossGrowth) {
  NQ* q = create_NQ(3);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->capacity, 3);
  for (int i = 0; i < 10; ++i) {
    const NQItem item{i, i * 2};
    insert_NQ(q, &item);
  }
  EXPECT_EQ(q->capacity, 12);
  for (int i = 0; i < 10; ++i) {
    const NQItem* out = extract_NQ(q);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->x, i);
    EXPECT_EQ(out->y, i * 2);
  }
  EXPECT_EQ(extract_NQ(q), nullptr);
  destroy_NQ(q);
}

struct HeapOrderCase {
  const char* name;
  std::vector<int> keys;
  std::vector<int> order;  // insertion indices in extraction order
};

class HeapOrder : public ::testing::TestWithParam<HeapOrderCase> {};

TEST_P(HeapOrder, EqualKeysFollowTheHeapRulesAlone) {
  const HeapOrderCase& c = GetParam();
  PQ* q = create_PQ(0);
  ASSERT_NE(q, nullptr);
  for (size_t i = 0; i < c.keys.size(); ++i) {
    const PQItem item{static_cast<int32_t>(i), 0, 0, c.keys[i]};
    insert_PQ(q, &item);
  }
  std::vector<int> order;
  while (q->heapSize > 0) order.push_back(extract_PQ(q)->label);
  EXPECT_EQ(order, c.order);
  destroy_PQ(q);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, HeapOrder,
    ::testing::Values(HeapOrderCase{"Keys533", {5, 3, 3}, {1, 2, 0}},
                      HeapOrderCase{"Keys144", {1, 4, 4}, {0, 2, 1}},
                      HeapOrderCase{"FourEqual", {7, 7, 7, 7}, {0, 3, 2, 1}},
                      HeapOrderCase{"Ascending", {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
                      HeapOrderCase{"Descending", {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
                      HeapOrderCase{"NegativeKeys", {0, -3, 2, -3}, {1, 3, 0, 2}}),
    [](const ::testing::TestParamInfo<HeapOrderCase>& p) { return std::string(p.param.name); });

TEST(Queues, HeapGrowsOnThe4097thInsertionAndKeepsItemsInPlace) {
  PQ* q = create_PQ(0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->capacity, 4096);
  for (int i = 0; i < 4096; ++i) {
    const PQItem item{i, i, -i, 4096 - i};
    insert_PQ(q, &item);
  }
  EXPECT_EQ(q->capacity, 4096);
  const PQItem last{4096, 1, 2, 0};
  insert_PQ(q, &last);
  EXPECT_EQ(q->capacity, 8192);
  EXPECT_EQ(q->elementCount, 4097);
  // Items stay where they were stored; the heap moves slot numbers only.
  EXPECT_EQ(q->elements[17].label, 17);
  EXPECT_EQ(q->elements[17].key, 4096 - 17);
  int previous = -1;
  int count = 0;
  while (q->heapSize > 0) {
    const PQItem* top = extract_PQ(q);
    EXPECT_GE(top->key, previous);
    EXPECT_EQ(top->x, top->label == 4096 ? 1 : top->label);
    previous = top->key;
    ++count;
  }
  EXPECT_EQ(count, 4097);
  EXPECT_EQ(q->elementCount, 4097);  // extraction keeps the slots until the owner empties the heap
  destroy_PQ(q);
}

}  // namespace
