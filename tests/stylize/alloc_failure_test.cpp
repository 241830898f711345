// Failed allocations: Init_Stylization cleans up after any of them, a frame allocates nothing but
// queue growth, and a queue that cannot grow fails the frame instead of degrading it. And what the
// clears of the working records release.
//
// This binary is linked with --wrap for the allocation functions, so every allocation the library
// makes passes through the counters below and can be made to fail.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "segment/queues.h"
#include "stylize/context_state.h"
#include "stylizeTamro/context.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"
#include "stylizeTamro/types.h"
#include "support/test_support.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);
void __real_free(void* p);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* p, size_t size);
void __wrap_free(void* p);
}

namespace {

int g_allocations = 0;  // allocations counted since the last arm()
int g_fail_at = -1;     // fail the allocation with this number (1-based); -1: none
bool g_fail_realloc = false;
long g_live = 0;  // blocks allocated and not yet freed
int g_frees = 0;  // blocks freed (free of a null pointer not counted)

void arm(int fail_at) {
  g_allocations = 0;
  g_fail_at = fail_at;
}

bool should_fail() { return ++g_allocations == g_fail_at; }

}  // namespace

extern "C" {
void* __wrap_malloc(size_t size) {
  if (should_fail()) return nullptr;
  void* p = __real_malloc(size);
  if (p) ++g_live;
  return p;
}
void* __wrap_calloc(size_t count, size_t size) {
  if (should_fail()) return nullptr;
  void* p = __real_calloc(count, size);
  if (p) ++g_live;
  return p;
}
void* __wrap_realloc(void* p, size_t size) {
  if (g_fail_realloc || should_fail()) return nullptr;
  void* q = __real_realloc(p, size);
  if (q && !p) ++g_live;
  return q;
}
void __wrap_free(void* p) {
  if (p) {
    --g_live;
    ++g_frees;
  }
  __real_free(p);
}
}

namespace {

TEST(AllocationFailure, InitReleasesEverythingWhicheverAllocationFails) {
  arm(-1);
  const long live_before = g_live;
  ASSERT_NE(Init_Stylization(64, 32), nullptr);
  const int allocations = g_allocations;
  Clear_Stylization();
  EXPECT_EQ(g_live, live_before);
  ASSERT_GT(allocations, 20);
  for (int fail_at = 1; fail_at <= allocations; ++fail_at) {
    arm(fail_at);
    EXPECT_EQ(Init_Stylization(64, 32), nullptr) << "allocation " << fail_at;
    EXPECT_EQ(GStyleModel, nullptr);
    EXPECT_EQ(GSegmentModel, nullptr);
    EXPECT_EQ(outImg, nullptr);
    EXPECT_EQ(g_live, live_before) << "leak when allocation " << fail_at << " fails";
  }
  arm(-1);
}

TEST(AllocationFailure, ASteadyContextReleasesEverythingWhicheverAllocationFails) {
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = 1;
  int status = STY_OK;
  arm(-1);
  const long live_before = g_live;
  StyContext* context = sty_create(64, 32, &options, &status);
  ASSERT_NE(context, nullptr);
  const int allocations = g_allocations;
  sty_destroy(context);
  EXPECT_EQ(g_live, live_before);
  for (int fail_at = 1; fail_at <= allocations; ++fail_at) {
    arm(fail_at);
    EXPECT_EQ(sty_create(64, 32, &options, &status), nullptr) << "allocation " << fail_at;
    EXPECT_EQ(status, STY_ERR_NO_MEMORY);
    EXPECT_EQ(g_live, live_before) << "leak when allocation " << fail_at << " fails";
  }
  arm(-1);
}

TEST(AllocationFailure, FramesAllocateNothingInEitherLayout) {
  arm(-1);
  const int w = 32, h = 16;
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  std::vector<uint8_t> frame = sty::test::random_bytes(w * h * 3 / 2, 9);
  arm(1);  // any allocation would fail
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, 0, STY_FORMAT_I420), STY_OK);
  EXPECT_EQ(Processing_Stylization(frame.data(), w, h, 0, 0), STY_OK);
  EXPECT_EQ(g_allocations, 0);
  arm(-1);
  Clear_Stylization();
}

// A frame whose queues cannot grow is not reported as done: the caller's frame stays as it was,
// and the next frame comes out as the first frame of a new state does. Contexts reserve their
// queues when created, so the test hands back the store of one first, the offer heap's or the
// flood fill's: the frame's first offer, or its first flood, then needs a reallocation.
TEST(AllocationFailure, QueuesThatCannotGrowFailTheFrameAndLeaveItUntouched) {
  arm(-1);
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_GE(clip.frames.size(), 2u);
  const int w = clip.width, h = clip.height;
  const auto process = [&](StyContext* context, std::vector<uint8_t>* frame) {
    StyImage image;
    sty_image_packed(&image, frame->data(), frame->size(), w, h, STY_LAYOUT_I420);
    return sty_process(context, &image, &image, 4);
  };
  const auto hand_back_offers = [](StyContext* context) {
    sty::segment::release_offers(&context->offers);
  };
  const auto hand_back_fifo = [](StyContext* context) {
    destroy_NQ(context->seg.fifo);
    context->seg.fifo = create_NQ(1);
  };
  for (void (*hand_back)(StyContext*) : {+hand_back_offers, +hand_back_fifo}) {
    StyContext* context = sty_create(w, h, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    hand_back(context);
    ASSERT_NE(context->seg.fifo, nullptr);
    g_fail_realloc = true;
    std::vector<uint8_t> frame = clip.frames[0];
    EXPECT_EQ(process(context, &frame), STY_ERR_NO_MEMORY);
    EXPECT_EQ(frame, clip.frames[0]);
    g_fail_realloc = false;
    std::vector<uint8_t> after_failure = clip.frames[1];
    ASSERT_EQ(process(context, &after_failure), STY_OK);
    sty_destroy(context);

    context = sty_create(w, h, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    std::vector<uint8_t> fresh = clip.frames[1];
    ASSERT_EQ(process(context, &fresh), STY_OK);
    EXPECT_EQ(after_failure, fresh);
    sty_destroy(context);
  }
}

// Records that own no buffer (zeroed, as a host declares them) may be cleared: nothing is freed and
// the records stay as they were.
TEST(Release, ClearOfRecordsWithoutBuffersFreesNothing) {
  StylizationModel style = {};
  SegmentationModel seg = {};
  const int frees_before = g_frees;
  CS_ClearStyModel(&style);
  CS_ClearSegmentationModel(&seg);
  EXPECT_EQ(g_frees, frees_before);
  const StylizationModel zero_style = {};
  const SegmentationModel zero_seg = {};
  EXPECT_EQ(std::memcmp(&style, &zero_style, sizeof style), 0);
  EXPECT_EQ(std::memcmp(&seg, &zero_seg, sizeof seg), 0);
}

// A created record owns its buffers and its clear releases every one of them.
TEST(Release, ClearOfACreatedRecordFreesEveryBufferItAllocated) {
  arm(-1);
  const long live_before = g_live;
  StylizationModel style;
  CS_CreateStylizationModel(&style, 64, 32, 1);
  SegmentationModel seg;
  CS_CreateTrappedballSegmentation(&seg, 32, 16);
  ASSERT_GT(g_live, live_before);
  CS_ClearStyModel(&style);
  CS_ClearSegmentationModel(&seg);
  EXPECT_EQ(g_live, live_before);
}

}  // namespace
