// Frames as OBS hands them to filters, built from the sample clip in every pixel format the tests
// use, and the library's context fed the same pictures: what the Cartoon filter must give.
#ifndef STY_OBS_TESTS_FRAMES_H_
#define STY_OBS_TESTS_FRAMES_H_

#include <gtest/gtest.h>
#include <obs.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "stylizeTamro/context.h"
#include "support/test_support.h"

namespace sty::obs_test {

constexpr uint8_t kGuard = 0xA5;             // every byte of a plane outside its picture
constexpr uint64_t kFrameStep = 33'333'333;  // ns, 30 frames a second

inline uint32_t half(uint32_t side) { return (side + 1) / 2; }

// The clip frames come from unless a test gives another, read once.
inline const sty::test::Video& clip() {
  static const sty::test::Video video =
      sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  return video;
}

// Sample (x, y) of plane p (0 Y, 1 U, 2 V) of frame k of the video (from its first frame again
// after the last).
inline uint8_t clip_sample(const sty::test::Video& video, int k, int p, uint32_t x, uint32_t y) {
  const std::vector<uint8_t>& frame = video.frames[k % video.frames.size()];
  const size_t luma = size_t(video.width) * video.height;
  if (p == 0) return frame[y * video.width + x];
  const size_t offset = luma + (p == 2 ? luma / 4 : 0);
  return frame[offset + y * (video.width / 2) + x];
}

// The clip's colours in RGB (full-range BT.601, integer), for the packed RGB formats.
inline std::array<uint8_t, 3> clip_rgb(const sty::test::Video& video, int k, uint32_t x,
                                       uint32_t y) {
  const int luma = clip_sample(video, k, 0, x, y);
  const int cb = clip_sample(video, k, 1, x / 2, y / 2) - 128;
  const int cr = clip_sample(video, k, 2, x / 2, y / 2) - 128;
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return {clamp(luma + (359 * cr >> 8)), clamp(luma - ((88 * cb + 183 * cr) >> 8)),
          clamp(luma + (454 * cb >> 8))};
}

// Where each byte of a pixel lies in the packed formats.
struct PackedOrder {
  int bytes;
  int red, green, blue, alpha;  // -1: none
};

inline bool packed_order(video_format format, PackedOrder* order) {
  switch (format) {
    case VIDEO_FORMAT_RGBA:
      *order = {4, 0, 1, 2, 3};
      return true;
    case VIDEO_FORMAT_BGRA:
      *order = {4, 2, 1, 0, 3};
      return true;
    case VIDEO_FORMAT_BGRX:
      *order = {4, 2, 1, 0, 3};
      return true;
    case VIDEO_FORMAT_BGR3:
      *order = {3, 2, 1, 0, -1};
      return true;
    default:
      return false;
  }
}

// The library's name for a packed format the filter stylizes.
inline int sty_rgb_format(video_format format) {
  switch (format) {
    case VIDEO_FORMAT_RGBA:
      return STY_RGBA;
    case VIDEO_FORMAT_BGR3:
      return STY_BGR24;
    default:
      return STY_BGRA;
  }
}

// Rows and bytes a row of plane p hold in a frame of the format.
struct PlaneShape {
  uint32_t rows;
  uint32_t row_bytes;
};

inline std::vector<PlaneShape> plane_shapes(video_format format, uint32_t width, uint32_t height) {
  switch (format) {
    case VIDEO_FORMAT_I420:
      return {{height, width}, {half(height), half(width)}, {half(height), half(width)}};
    case VIDEO_FORMAT_I40A:
      return {{height, width},
              {half(height), half(width)},
              {half(height), half(width)},
              {height, width}};
    case VIDEO_FORMAT_NV12:
      return {{height, width}, {half(height), 2 * half(width)}};
    case VIDEO_FORMAT_I444:
      return {{height, width}, {height, width}, {height, width}};
    case VIDEO_FORMAT_I422:
      return {{height, width}, {height, half(width)}, {height, half(width)}};
    case VIDEO_FORMAT_YUY2:
    case VIDEO_FORMAT_UYVY:
    case VIDEO_FORMAT_YVYU:
      return {{height, 2 * width}};
    case VIDEO_FORMAT_Y800:
      return {{height, width}};
    case VIDEO_FORMAT_I010:
      return {{height, 2 * width}, {half(height), width}, {half(height), width}};
    case VIDEO_FORMAT_P010:
      return {{height, 2 * width}, {half(height), 2 * width}};
    case VIDEO_FORMAT_AYUV:
      return {{height, 4 * width}};
    default: {
      PackedOrder order;
      if (packed_order(format, &order)) return {{height, uint32_t(order.bytes) * width}};
      ADD_FAILURE() << "no plane shapes for " << get_video_format_name(format);
      return {};
    }
  }
}

// The picture's bytes of each plane, rows end to end, whatever the strides.
inline std::vector<std::vector<uint8_t>> visible_bytes(video_format format, uint32_t width,
                                                       uint32_t height, const uint8_t* const* data,
                                                       const uint32_t* linesize) {
  const std::vector<PlaneShape> shapes = plane_shapes(format, width, height);
  std::vector<std::vector<uint8_t>> planes(shapes.size());
  for (size_t p = 0; p < shapes.size(); ++p) {
    for (uint32_t y = 0; y < shapes[p].rows; ++y) {
      const uint8_t* row = data[p] + size_t(y) * linesize[p];
      planes[p].insert(planes[p].end(), row, row + shapes[p].row_bytes);
    }
  }
  return planes;
}

// A frame as a source hands it to its filters: planes at their own strides, guard bytes past each
// row, the top left of frame k of the video (any bytes for formats the filter passes through).
class ObsFrame {
 public:
  ObsFrame(video_format format, uint32_t width, uint32_t height, std::vector<uint32_t> linesizes,
           int k, uint64_t timestamp, const sty::test::Video& video = clip())
      : shapes_(plane_shapes(format, width, height)) {
    EXPECT_EQ(shapes_.size(), linesizes.size());
    frame_.format = format;
    frame_.width = width;
    frame_.height = height;
    frame_.timestamp = timestamp;
    planes_.resize(shapes_.size());
    for (size_t p = 0; p < shapes_.size(); ++p) {
      EXPECT_GE(linesizes[p], shapes_[p].row_bytes);
      planes_[p].assign(size_t(linesizes[p]) * shapes_[p].rows, kGuard);
      frame_.data[p] = planes_[p].data();
      frame_.linesize[p] = linesizes[p];
    }
    fill(video, k);
  }

  obs_source_frame* get() { return &frame_; }
  const obs_source_frame* get() const { return &frame_; }
  const std::vector<std::vector<uint8_t>>& planes() const { return planes_; }
  const std::vector<PlaneShape>& shapes() const { return shapes_; }
  uint8_t* row(size_t p, uint32_t y) { return planes_[p].data() + size_t(y) * frame_.linesize[p]; }
  const uint8_t* row(size_t p, uint32_t y) const {
    return planes_[p].data() + size_t(y) * frame_.linesize[p];
  }

 private:
  void fill(const sty::test::Video& video, int k) {
    const uint32_t width = frame_.width;
    const uint32_t height = frame_.height;
    PackedOrder order;
    if (packed_order(frame_.format, &order)) {
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          const auto rgb = clip_rgb(video, k, x, y);
          uint8_t* pixel = row(0, y) + size_t(x) * order.bytes;
          pixel[order.red] = rgb[0];
          pixel[order.green] = rgb[1];
          pixel[order.blue] = rgb[2];
          if (order.alpha >= 0) pixel[order.alpha] = uint8_t(x * 7 + y * 3);
        }
      }
      return;
    }
    const bool yuv420 = frame_.format == VIDEO_FORMAT_I420 || frame_.format == VIDEO_FORMAT_I40A ||
                        frame_.format == VIDEO_FORMAT_NV12;
    for (size_t p = 0; p < shapes_.size(); ++p) {
      for (uint32_t y = 0; y < shapes_[p].rows; ++y) {
        for (uint32_t i = 0; i < shapes_[p].row_bytes; ++i) {
          uint8_t value;
          if (!yuv420 || p == 3) {
            value = uint8_t(i * 5 + y * 11 + p);  // alpha, or a format the filter passes through
          } else if (p == 0) {
            value = clip_sample(video, k, 0, i, y);
          } else if (frame_.format == VIDEO_FORMAT_NV12) {
            value = clip_sample(video, k, 1 + int(i % 2), i / 2, y);
          } else {
            value = clip_sample(video, k, int(p), i, y);
          }
          row(p, y)[i] = value;
        }
      }
    }
  }

  std::vector<PlaneShape> shapes_;
  std::vector<std::vector<uint8_t>> planes_;
  obs_source_frame frame_{};
};

// A context of the library fed the same pictures as packed frames: what the filter must give.
class Reference {
 public:
  explicit Reference(int steady = 0, int refine = 0) {
    options_.steady = steady;
    options_.refine = refine;
  }
  ~Reference() { sty_destroy(context_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void reset() { sty_reset(context_); }

  // The frame's planes as the filter must leave them after stylizing in the given style.
  std::vector<std::vector<uint8_t>> expect(const ObsFrame& input, int style) {
    const obs_source_frame& frame = *input.get();
    if (context_ == nullptr || width_ != frame.width || height_ != frame.height) {
      sty_destroy(context_);
      int status = STY_OK;
      context_ = sty_create(int32_t(frame.width), int32_t(frame.height), &options_, &status);
      EXPECT_NE(context_, nullptr) << sty_status_text(status);
      width_ = frame.width;
      height_ = frame.height;
    }
    std::vector<std::vector<uint8_t>> planes = input.planes();
    const uint32_t w = frame.width;
    const uint32_t h = frame.height;
    PackedOrder order;
    if (packed_order(frame.format, &order)) {
      const size_t row_bytes = size_t(w) * order.bytes;
      std::vector<uint8_t> packed(row_bytes * h);
      for (uint32_t y = 0; y < h; ++y)
        std::copy_n(input.row(0, y), row_bytes, &packed[y * row_bytes]);
      StyRgbImage image{
          int32_t(w),   int32_t(h), packed.data(), int32_t(row_bytes), sty_rgb_format(frame.format),
          packed.size()};
      EXPECT_EQ(sty_process_rgb(context_, &image, &image, style), STY_OK);
      for (uint32_t y = 0; y < h; ++y) {
        std::copy_n(&packed[y * row_bytes], row_bytes,
                    planes[0].data() + size_t(y) * frame.linesize[0]);
      }
      return planes;
    }
    // Y, U and V as a packed I420 frame, whatever the frame's own layout.
    const size_t luma = size_t(w) * h;
    const size_t chroma = size_t(half(w)) * half(h);
    std::vector<uint8_t> i420(luma + 2 * chroma);
    const bool nv12 = frame.format == VIDEO_FORMAT_NV12;
    auto sample = [&](int p, uint32_t x, uint32_t y) -> uint8_t& {
      if (p == 0) return planes[0][size_t(y) * frame.linesize[0] + x];
      if (nv12) return planes[1][size_t(y) * frame.linesize[1] + 2 * x + (p - 1)];
      return planes[p][size_t(y) * frame.linesize[p] + x];
    };
    auto packed = [&](int p, uint32_t x, uint32_t y) -> uint8_t& {
      if (p == 0) return i420[size_t(y) * w + x];
      return i420[luma + (p - 1) * chroma + size_t(y) * half(w) + x];
    };
    for (int p = 0; p < 3; ++p) {
      for (uint32_t y = 0; y < (p ? half(h) : h); ++y) {
        for (uint32_t x = 0; x < (p ? half(w) : w); ++x) packed(p, x, y) = sample(p, x, y);
      }
    }
    StyImage image;
    EXPECT_EQ(
        sty_image_packed(&image, i420.data(), i420.size(), int32_t(w), int32_t(h), STY_LAYOUT_I420),
        STY_OK);
    EXPECT_EQ(sty_process(context_, &image, &image, style), STY_OK);
    for (int p = 0; p < 3; ++p) {
      for (uint32_t y = 0; y < (p ? half(h) : h); ++y) {
        for (uint32_t x = 0; x < (p ? half(w) : w); ++x) sample(p, x, y) = packed(p, x, y);
      }
    }
    return planes;
  }

 private:
  StyOptions options_ = STY_OPTIONS_INIT;
  StyContext* context_ = nullptr;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

// Plane by plane, row by row: the first differing byte, inside the picture or in its padding.
inline void expect_planes(const ObsFrame& frame, const std::vector<std::vector<uint8_t>>& expected,
                          const std::string& what) {
  for (size_t p = 0; p < expected.size(); ++p) {
    const std::vector<uint8_t>& got = frame.planes()[p];
    ASSERT_EQ(got.size(), expected[p].size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] != expected[p][i]) {
        const size_t stride = got.size() / frame.shapes()[p].rows;
        FAIL() << what << ": plane " << p << " row " << i / stride << " byte " << i % stride
               << (i % stride >= frame.shapes()[p].row_bytes ? " (row padding)" : "") << ": "
               << int(got[i]) << ", expected " << int(expected[p][i]);
      }
    }
  }
}

}  // namespace sty::obs_test

#endif  // STY_OBS_TESTS_FRAMES_H_
