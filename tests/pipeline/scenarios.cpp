#include "pipeline/scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"
#include "support/test_support.h"

namespace sty::test {

std::vector<uint8_t> all_edges_frame(int width, int height) {
  // Reduced pixel (i, j) samples (2i, 2j); 40 * (i mod 3 + j mod 3) makes both gradient terms of
  // every interior pixel 40 or 80, far above the edge threshold.
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3 / 2, 128);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(40 * ((x / 2) % 3 + (y / 2) % 3));
  return frame;
}

std::vector<uint8_t> flat_frame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  const size_t luma = static_cast<size_t>(width) * height;
  std::vector<uint8_t> frame(luma * 3 / 2, y);
  std::fill(frame.begin() + luma, frame.begin() + luma * 5 / 4, u);
  std::fill(frame.begin() + luma * 5 / 4, frame.end(), v);
  return frame;
}

std::vector<Scenario> scenarios() {
  const Video clip = read_y4m(data_path("walkers_320x240.y4m"));
  const std::vector<uint8_t> photo = read_file(data_path("coffee_600x400.i420"));
  std::vector<Scenario> list;
  if (clip.frames.size() < 9 || photo.size() != 600 * 400 * 3 / 2) {
    ADD_FAILURE() << "test data missing";
    return list;
  }
  const int w = clip.width, h = clip.height;
  auto clip_frames = [&](int first, int count, int width, int height) {
    std::vector<std::vector<uint8_t>> frames;
    for (int k = first; k < first + count; ++k)
      frames.push_back(width == w && height == h
                           ? clip.frames[k]
                           : resize_i420_nearest(clip.frames[k], w, h, width, height));
    return frames;
  };

  for (int style = 0; style < 9; ++style)
    list.push_back({"clip_nv21_style" + std::to_string(style),
                    w,
                    h,
                    0,
                    clip_frames(0, 4, w, h),
                    {style, style, style, style}});
  list.push_back(
      {"clip_i420_cycling", w, h, 1, clip_frames(0, 9, w, h), {0, 1, 2, 3, 4, 5, 6, 7, 8}});
  list.push_back({"clip_qcif_nv21", 176, 144, 0, clip_frames(3, 5, 176, 144), {0, 2, 4, 6, 8}});
  list.push_back({"clip_qcif_i420", 176, 144, 1, clip_frames(3, 3, 176, 144), {5, 5, 5}});
  list.push_back({"clip_vga_nv21", 640, 480, 2, clip_frames(10, 3, 640, 480), {1, 1, 1}});
  list.push_back({"photo_nv21_still", 600, 400, 0, {photo, photo, photo}, {0, 0, 7}});
  list.push_back({"photo_i420_styles",
                  600,
                  400,
                  1,
                  std::vector<std::vector<uint8_t>>(9, photo),
                  {0, 1, 2, 3, 4, 5, 6, 7, 8}});
  const std::vector<uint8_t> no_region = all_edges_frame(64, 32);
  list.push_back({"no_region_i420", 64, 32, 1, {no_region, no_region}, {0, 8}});
  const std::vector<uint8_t> wall =
      flat_frame(320, 240, kDarkRedWall[0], kDarkRedWall[1], kDarkRedWall[2]);
  list.push_back({"flat_wall_nv21", 320, 240, 0, {wall, wall, wall}, {0, 3, 8}});
  return list;
}

std::vector<std::vector<uint8_t>> run(const Scenario& s, int threads) {
  std::vector<std::vector<uint8_t>> outputs;
  if (threads > 0) {
    StyOptions options = STY_OPTIONS_INIT;
    options.threads = threads;
    int status = STY_OK;
    StyContext* context = sty_create(s.width, s.height, &options, &status);
    if (!context) {
      ADD_FAILURE() << s.name << ": sty_create failed: " << sty_status_text(status);
      return outputs;
    }
    for (size_t k = 0; k < s.frames.size(); ++k) {
      std::vector<uint8_t> frame =
          s.format == 1 ? s.frames[k] : i420_to_nv21(s.frames[k], s.width, s.height);
      StyImage image;
      sty_image_packed(&image, frame.data(), frame.size(), s.width, s.height,
                       s.format == 1 ? STY_LAYOUT_I420 : STY_LAYOUT_NV21);
      EXPECT_EQ(sty_process(context, &image, &image, s.styles[k]), STY_OK)
          << s.name << " frame " << k;
      outputs.push_back(std::move(frame));
    }
    sty_destroy(context);
    return outputs;
  }
  if (!Init_Stylization(s.width, s.height)) {
    ADD_FAILURE() << s.name << ": Init_Stylization failed";
    return outputs;
  }
  for (size_t k = 0; k < s.frames.size(); ++k) {
    std::vector<uint8_t> frame =
        s.format == 1 ? s.frames[k] : i420_to_nv21(s.frames[k], s.width, s.height);
    const int status =
        Processing_Stylization(frame.data(), s.width, s.height, s.styles[k], s.format);
    EXPECT_EQ(status, STY_OK) << s.name << " frame " << k;
    outputs.push_back(std::move(frame));
  }
  Clear_Stylization();
  return outputs;
}

}  // namespace sty::test
