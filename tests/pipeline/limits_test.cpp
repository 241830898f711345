// Label counts at the limit: the carried-over count plus the new regions of a frame pass the pixel
// count of the half-size frame, and the frame still completes within its arrays.
#include <gtest/gtest.h>

#include <vector>

#include "pipeline/scenarios.h"
#include "stylizeTamro/stylize.h"
#include "stylizeTamro/types.h"
#include "support/test_support.h"

namespace {

TEST(Limits, CarriedCountAtThePixelCountLeavesRoomForEveryNewRegion) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_GE(clip.frames.size(), 2u);
  const int w = clip.width, h = clip.height;
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  std::vector<uint8_t> frame = clip.frames[0];
  ASSERT_EQ(Processing_Stylization(frame.data(), w, h, 0, STY_FORMAT_I420), STY_OK);

  // The largest memory the frame API can leave: a count of P, labels up to P, and a previous colour
  // image that matches nothing, so that every region of the next frame is new.
  const int p = GSegmentModel->width * GSegmentModel->height;
  GStyleModel->prevRegionCount = p;
  for (int i = 0; i < p; ++i) GStyleModel->prevLabels[i] = p - i % 7;
  for (int i = 0; i < 3 * p; ++i) GStyleModel->prevColor[i] = static_cast<uint8_t>(i * 37);

  frame = clip.frames[1];
  ASSERT_EQ(Processing_Stylization(frame.data(), w, h, 4, STY_FORMAT_I420), STY_OK);
  EXPECT_GE(GSegmentModel->regionCount, 1);
  EXPECT_LE(GSegmentModel->regionCount, p);
  for (int i = 0; i < p; ++i) {
    ASSERT_GE(GSegmentModel->labels[i], 1);
    ASSERT_LE(GSegmentModel->labels[i], GSegmentModel->regionCount);
  }
  Clear_Stylization();
}

TEST(Limits, FrameWithoutAnyRegionShowsTheInputPictureWithItsOutlines) {
  const int w = 64, h = 32;
  const std::vector<uint8_t> input = sty::test::all_edges_frame(w, h);
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  std::vector<uint8_t> frame = input;
  ASSERT_EQ(Processing_Stylization(frame.data(), w, h, 8, 0), STY_OK);
  EXPECT_EQ(GSegmentModel->regionCount, 0);
  // Painting falls back to the reduced input: the chroma of the flat-grey input comes back as is.
  for (int i = w * h; i < w * h * 3 / 2; ++i) ASSERT_EQ(frame[i], 128) << i;
  Clear_Stylization();
}

}  // namespace
