// The Cartoon filter's callbacks called as libobs calls them, on frames built here from the sample
// clip in every pixel format, stride and size the filter meets, without starting OBS. Each frame's
// bytes must be what a context of the library gives for the same pictures in the same order, and
// every byte outside the picture (row padding, alpha) must stay as it was.
#include <gtest/gtest.h>
#include <obs.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cartoon_filter.h"
#include "frames.h"
#include "stylizeTamro/context.h"

// The filter's texts are looked up by key; a test has no locale, and the keys are what it checks.
extern "C" const char* obs_module_text(const char* key) { return key; }

namespace {

using namespace sty::obs_test;

// Warnings the filter logs, caught from libobs's log.
class LogCapture {
 public:
  LogCapture() {
    base_get_log_handler(&previous_, &previous_param_);
    base_set_log_handler(&LogCapture::handle, this);
  }
  ~LogCapture() { base_set_log_handler(previous_, previous_param_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  static void handle(int level, const char* format, va_list args, void* param) {
    if (level > LOG_WARNING) return;
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    static_cast<LogCapture*>(param)->warnings_.emplace_back(text);
  }
  log_handler_t previous_ = nullptr;
  void* previous_param_ = nullptr;
  std::vector<std::string> warnings_;
};

// A filter made through its callbacks, with settings as OBS keeps them.
class Filter {
 public:
  explicit Filter(int style = 0, bool steady = false, int threads = 1, bool refine = false)
      : settings_(obs_data_create()) {
    sty_cartoon_filter.get_defaults(settings_);
    set(style, steady, threads);
    obs_data_set_bool(settings_, "refine", refine);
    data_ = sty_cartoon_filter.create(settings_, nullptr);
  }
  ~Filter() {
    sty_cartoon_filter.destroy(data_);
    obs_data_release(settings_);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  void update(int style, bool steady, int threads) {
    set(style, steady, threads);
    sty_cartoon_filter.update(data_, settings_);
  }
  void refine(bool on) {
    obs_data_set_bool(settings_, "refine", on);
    sty_cartoon_filter.update(data_, settings_);
  }
  void run(ObsFrame& frame) {
    ASSERT_EQ(sty_cartoon_filter.filter_video(data_, frame.get()), frame.get());
  }

 private:
  void set(int style, bool steady, int threads) {
    obs_data_set_int(settings_, "style", style);
    obs_data_set_bool(settings_, "steady", steady);
    obs_data_set_int(settings_, "threads", threads);
  }
  obs_data_t* settings_;
  void* data_;
};

struct FormatCase {
  const char* name;
  video_format format;
  uint32_t width;
  uint32_t height;
  std::vector<uint32_t> linesizes;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FilterFormats : public testing::TestWithParam<FormatCase> {};

// Six frames of the clip in a row, as a stream: the filter's frames equal the library's, with the
// padding, I40A's alpha plane and the fourth byte of packed pixels untouched.
TEST_P(FilterFormats, StreamEqualsTheLibrary) {
  const FormatCase& c = GetParam();
  LogCapture log;
  Filter filter(3);
  Reference reference;
  for (int k = 0; k < 6; ++k) {
    ObsFrame frame(c.format, c.width, c.height, c.linesizes, k, k * kFrameStep);
    const auto expected = reference.expect(frame, 3);
    filter.run(frame);
    expect_planes(frame, expected, "frame " + std::to_string(k));
  }
  EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterFormats,
    testing::Values(
        FormatCase{"I420", VIDEO_FORMAT_I420, 320, 240, {320, 160, 160}},
        FormatCase{"I420_padded", VIDEO_FORMAT_I420, 320, 240, {384, 192, 192}},
        FormatCase{"I420_unequal_chroma_strides", VIDEO_FORMAT_I420, 320, 240, {352, 168, 200}},
        FormatCase{"I420_odd_unequal", VIDEO_FORMAT_I420, 317, 239, {320, 176, 160}},
        FormatCase{"I420_1x1", VIDEO_FORMAT_I420, 1, 1, {16, 8, 8}},
        FormatCase{"I40A", VIDEO_FORMAT_I40A, 318, 237, {352, 176, 176, 336}},
        FormatCase{"NV12", VIDEO_FORMAT_NV12, 320, 240, {320, 320}},
        FormatCase{"NV12_odd_padded", VIDEO_FORMAT_NV12, 315, 233, {320, 336}},
        FormatCase{"NV12_7x3", VIDEO_FORMAT_NV12, 7, 3, {7, 8}},
        FormatCase{"RGBA_odd_padded", VIDEO_FORMAT_RGBA, 301, 199, {1216}},
        FormatCase{"BGRA", VIDEO_FORMAT_BGRA, 320, 240, {1280}},
        FormatCase{"BGRX_odd_padded", VIDEO_FORMAT_BGRX, 255, 127, {1088}},
        FormatCase{"BGR3_odd_padded", VIDEO_FORMAT_BGR3, 213, 161, {672}}),
    [](const testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

class FilterPassesThrough : public testing::TestWithParam<FormatCase> {};

// Formats the library cannot take exactly stay as they are, with one warning for the stream.
TEST_P(FilterPassesThrough, UnchangedWithOneWarning) {
  const FormatCase& c = GetParam();
  LogCapture log;
  Filter filter;
  for (int k = 0; k < 3; ++k) {
    ObsFrame frame(c.format, c.width, c.height, c.linesizes, k, k * kFrameStep);
    const auto before = frame.planes();
    filter.run(frame);
    expect_planes(frame, before, "frame " + std::to_string(k));
  }
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find(get_video_format_name(c.format)), std::string::npos)
      << log.warnings()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterPassesThrough,
    testing::Values(FormatCase{"YUY2", VIDEO_FORMAT_YUY2, 320, 240, {640}},
                    FormatCase{"UYVY", VIDEO_FORMAT_UYVY, 320, 240, {672}},
                    FormatCase{"YVYU", VIDEO_FORMAT_YVYU, 64, 48, {128}},
                    FormatCase{"I444", VIDEO_FORMAT_I444, 64, 48, {64, 64, 64}},
                    FormatCase{"I422", VIDEO_FORMAT_I422, 64, 48, {64, 32, 32}},
                    FormatCase{"Y800", VIDEO_FORMAT_Y800, 64, 48, {64}},
                    FormatCase{"I010", VIDEO_FORMAT_I010, 64, 48, {128, 64, 64}},
                    FormatCase{"P010", VIDEO_FORMAT_P010, 64, 48, {128, 128}},
                    FormatCase{"AYUV", VIDEO_FORMAT_AYUV, 64, 48, {256}}),
    [](const testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

ObsFrame i420_frame(int k, uint64_t timestamp, uint32_t width = 320, uint32_t height = 240) {
  return ObsFrame(VIDEO_FORMAT_I420, width, height, {width + 16, half(width) + 8, half(width) + 8},
                  k, timestamp);
}

// A new style takes effect with the next frame, in the same stream: nothing is reset.
TEST(Filter, StyleChangesMidStream) {
  Filter filter(2);
  Reference reference;
  for (int k = 0; k < 6; ++k) {
    const int style = k < 3 ? 2 : 6;
    if (k == 3) filter.update(6, false, 1);
    ObsFrame frame = i420_frame(k, k * kFrameStep);
    const auto expected = reference.expect(frame, style);
    filter.run(frame);
    expect_planes(frame, expected, "frame " + std::to_string(k));
  }
}

// Steady video with four threads gives the bytes of one thread; turning steady off, or changing the
// threads, starts a new context whose first frame is a fresh context's.
TEST(Filter, SteadyAndThreads) {
  Filter filter(4, true, 4);
  Reference steady(1);
  for (int k = 0; k < 5; ++k) {
    ObsFrame frame = i420_frame(k, k * kFrameStep);
    const auto expected = steady.expect(frame, 4);
    filter.run(frame);
    expect_planes(frame, expected, "steady frame " + std::to_string(k));
  }
  filter.update(4, false, 4);
  Reference plain;
  for (int k = 5; k < 8; ++k) {
    ObsFrame frame = i420_frame(k, k * kFrameStep);
    const auto expected = plain.expect(frame, 4);
    filter.run(frame);
    expect_planes(frame, expected, "default frame " + std::to_string(k));
  }
  filter.update(4, false, 2);
  ObsFrame frame = i420_frame(8, 8 * kFrameStep);
  Reference fresh;
  const auto expected = fresh.expect(frame, 4);
  ASSERT_TRUE(plain.expect(frame, 4) != expected) << "frame 8 does not tell a fresh context apart";
  filter.run(frame);
  expect_planes(frame, expected, "frame 8 after the thread change");
}

// The refined look, with the steady mode and threads, gives the library's frames; turning it off
// starts a new context whose first frame is a fresh context's.
TEST(Filter, RefinedLook) {
  Filter filter(2, true, 3, true);
  Reference refined(1, 1);
  for (int k = 0; k < 4; ++k) {
    ObsFrame frame = i420_frame(k, k * kFrameStep);
    const auto expected = refined.expect(frame, 2);
    filter.run(frame);
    expect_planes(frame, expected, "refined frame " + std::to_string(k));
  }
  filter.refine(false);
  Reference plain(1);
  ObsFrame frame = i420_frame(4, 4 * kFrameStep);
  const auto expected = plain.expect(frame, 2);
  filter.run(frame);
  expect_planes(frame, expected, "frame 4 after the refined look was turned off");
}

struct TimestampCase {
  const char* name;
  int64_t step_ns;  // from frame 3 to frame 4, which the filter must take as a new scene or not
  bool new_scene;
};
void PrintTo(const TimestampCase& c, std::ostream* os) { *os << c.name; }

class FilterTimestamps : public testing::TestWithParam<TimestampCase> {};

// Steady video, whose held colours show whether the frame before was forgotten.
TEST_P(FilterTimestamps, JumpBackOrFarAheadResets) {
  const TimestampCase& c = GetParam();
  Filter filter(1, true);
  Reference reference(1);
  Reference unbroken(1);
  const uint64_t start = 5'000'000'000;
  for (int k = 0; k < 7; ++k) {
    const uint64_t timestamp = start + k * kFrameStep + (k >= 4 ? c.step_ns - kFrameStep : 0);
    ObsFrame frame = i420_frame(k, timestamp);
    if (k == 4 && c.new_scene) reference.reset();
    const auto expected = reference.expect(frame, 1);
    const auto carried_on = unbroken.expect(frame, 1);
    if (k == 4 && c.new_scene) {
      ASSERT_TRUE(carried_on != expected) << "frame 4 does not tell a reset apart";
    }
    filter.run(frame);
    expect_planes(frame, expected, "frame " + std::to_string(k));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTimestamps,
    testing::Values(TimestampCase{"next_frame", int64_t(kFrameStep), false},
                    TimestampCase{"same_time", 0, false},
                    TimestampCase{"just_under_a_second", 999'999'999, false},
                    TimestampCase{"a_second_and_a_nanosecond", 1'000'000'001, true},
                    TimestampCase{"an_hour_ahead", 3'600'000'000'000, true},
                    TimestampCase{"one_nanosecond_back", -1, true},
                    TimestampCase{"back_to_the_start", -3 * int64_t(kFrameStep), true}),
    [](const testing::TestParamInfo<TimestampCase>& p) { return std::string(p.param.name); });

// Another size or pixel format is another stream: each starts as a fresh context.
TEST(Filter, SizeAndFormatChangesStartAfresh) {
  Filter filter(5);
  struct Step {
    video_format format;
    uint32_t width, height;
    std::vector<uint32_t> linesizes;
  };
  const std::vector<Step> steps = {{VIDEO_FORMAT_I420, 320, 240, {320, 160, 160}},
                                   {VIDEO_FORMAT_I420, 320, 240, {320, 160, 160}},
                                   {VIDEO_FORMAT_NV12, 320, 240, {320, 320}},
                                   {VIDEO_FORMAT_NV12, 320, 240, {320, 320}},
                                   {VIDEO_FORMAT_NV12, 317, 239, {320, 320}},
                                   {VIDEO_FORMAT_BGRA, 317, 239, {1280}},
                                   {VIDEO_FORMAT_I420, 320, 240, {320, 160, 160}}};
  std::unique_ptr<Reference> reference;
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    if (k == 0 || s.format != steps[k - 1].format || s.width != steps[k - 1].width) {
      reference = std::make_unique<Reference>();
    }
    ObsFrame frame(s.format, s.width, s.height, s.linesizes, int(k), k * kFrameStep);
    const auto expected = reference->expect(frame, 5);
    filter.run(frame);
    expect_planes(frame, expected, "frame " + std::to_string(k));
  }
}

// A frame the library refuses passes through, with one warning however many such frames come.
TEST(Filter, RefusedFramesPassThroughWithOneWarning) {
  LogCapture log;
  Filter filter;
  for (int k = 0; k < 3; ++k) {
    ObsFrame frame(VIDEO_FORMAT_I420, 0, 0, {16, 8, 8}, k, k * kFrameStep);
    filter.run(frame);
  }
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find(sty_status_text(STY_ERR_BAD_SIZE)), std::string::npos)
      << log.warnings()[0];
}

// What the filter's settings dialog shows: nine named styles, steady, refine, threads 1 ... 16.
TEST(Filter, Properties) {
  EXPECT_STREQ(sty_cartoon_filter.get_name(nullptr), "Cartoon");
  EXPECT_EQ(sty_cartoon_filter.output_flags, uint32_t(OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC));
  EXPECT_EQ(sty_cartoon_filter.type, OBS_SOURCE_TYPE_FILTER);
  obs_properties_t* properties = sty_cartoon_filter.get_properties(nullptr);
  obs_property_t* style = obs_properties_get(properties, "style");
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(obs_property_list_item_count(style), size_t(STY_STYLE_COUNT));
  for (size_t i = 0; i < STY_STYLE_COUNT; ++i) {
    EXPECT_EQ(obs_property_list_item_int(style, i), (long long)i);
    EXPECT_EQ(obs_property_list_item_name(style, i), "Style." + std::to_string(i));
  }
  obs_property_t* steady = obs_properties_get(properties, "steady");
  ASSERT_NE(steady, nullptr);
  EXPECT_EQ(obs_property_get_type(steady), OBS_PROPERTY_BOOL);
  obs_property_t* refine = obs_properties_get(properties, "refine");
  ASSERT_NE(refine, nullptr);
  EXPECT_EQ(obs_property_get_type(refine), OBS_PROPERTY_BOOL);
  obs_property_t* threads = obs_properties_get(properties, "threads");
  ASSERT_NE(threads, nullptr);
  EXPECT_EQ(obs_property_int_min(threads), 1);
  EXPECT_EQ(obs_property_int_max(threads), STY_MAX_THREADS);
  obs_properties_destroy(properties);

  obs_data_t* defaults = obs_data_create();
  sty_cartoon_filter.get_defaults(defaults);
  EXPECT_EQ(obs_data_get_int(defaults, "style"), 0);
  EXPECT_FALSE(obs_data_get_bool(defaults, "steady"));
  EXPECT_FALSE(obs_data_get_bool(defaults, "refine"));
  EXPECT_EQ(obs_data_get_int(defaults, "threads"), 1);
  obs_data_release(defaults);
}

// Every key the filter looks up has its text in the module's locale file.
TEST(Filter, LocaleHasEveryText) {
  const std::vector<uint8_t> file = sty::test::read_file(STY_OBS_LOCALE_FILE);
  const std::string text = "\n" + std::string(file.begin(), file.end());
  std::vector<std::string> keys = {"Cartoon", "Style",
                                   "Steady",  "Steady.Description",
                                   "Refine",  "Refine.Description",
                                   "Threads", "Threads.Description"};
  for (int i = 0; i < STY_STYLE_COUNT; ++i) keys.push_back("Style." + std::to_string(i));
  for (const std::string& key : keys) {
    EXPECT_NE(text.find("\n" + key + "=\""), std::string::npos) << key;
  }
}

}  // namespace
