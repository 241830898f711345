// The plugin as a frei0r host loads it (dlopen, the f0r_ functions by name), on RGBA frames of the
// sample clip: each frame must be what one context's RGB entry gives for the same frames in the
// same order, whatever the size, with the parameters and the host's time taking effect as
// documented.
#include <dlfcn.h>
#include <frei0r.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "stylizeTamro/context.h"
#include "stylizeTamro/version.h"
#include "support/test_support.h"

namespace {

// The plugin's entry points, looked up as hosts look them up.
struct Plugin {
  // Stays open for the life of the process: the pointers below lead into the loaded library, and
  // every test shares them.
  void* handle = nullptr;
  int (*init)();
  void (*deinit)();
  void (*get_plugin_info)(f0r_plugin_info_t*);
  void (*get_param_info)(f0r_param_info_t*, int);
  f0r_instance_t (*construct)(unsigned, unsigned);
  void (*destruct)(f0r_instance_t);
  void (*set_param_value)(f0r_instance_t, f0r_param_t, int);
  void (*get_param_value)(f0r_instance_t, f0r_param_t, int);
  void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*);
};

// Function is deduced from the member passed in, so the signature a symbol is called with is the
// one declared in Plugin; dlsym itself knows no types. The result goes out through a pointer
// because ASSERT_NE needs a function that returns void.
template <typename Function>
void find(void* handle, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(handle, name));
  ASSERT_NE(*function, nullptr) << name << " is not exported";
}

// The static is filled on the first call, so the library is loaded and f0r_init run once, before
// any test can construct an instance.
const Plugin& plugin() {
  static const Plugin loaded = [] {
    Plugin p;
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. RTLD_LOCAL
    // keeps the plugin's symbols from serving libraries loaded after it.
    p.handle = dlopen(STY_FREI0R_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(p.handle, nullptr) << dlerror();
    find(p.handle, "f0r_init", &p.init);
    find(p.handle, "f0r_deinit", &p.deinit);
    find(p.handle, "f0r_get_plugin_info", &p.get_plugin_info);
    find(p.handle, "f0r_get_param_info", &p.get_param_info);
    find(p.handle, "f0r_construct", &p.construct);
    find(p.handle, "f0r_destruct", &p.destruct);
    find(p.handle, "f0r_set_param_value", &p.set_param_value);
    find(p.handle, "f0r_get_param_value", &p.get_param_value);
    find(p.handle, "f0r_update", &p.update);
    EXPECT_EQ(p.init(), 1);
    return p;
  }();
  return loaded;
}

using Frame = std::vector<uint32_t>;

// Frame k of the sample clip as RGBA8888 (the top left width x height, full-range BT.601 in
// integers), with an alpha that changes from pixel to pixel.
Frame clip_frame(int k, int width, int height) {
  // Read once and kept, since the tests ask for many frames.
  static const sty::test::Video video =
      sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  // Frame numbers past the end of the clip start over at its first frame.
  const std::vector<uint8_t>& yuv = video.frames[k % video.frames.size()];
  const int luma_size = video.width * video.height;
  Frame frame(size_t(width) * height);
  // The conversion can leave 0 ... 255, and a bare cast would wrap. With luma 250 and cr 20, red
  // is 250 + (359 * 20 >> 8) = 250 + 28 = 278, which becomes 255 here and would become 22 by the
  // cast.
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sizes beyond the clip repeat it like tiles: in a clip 320 wide, column 320 reads column 0
      // again. Without this the larger sizes would read outside the planes.
      const int sx = x % video.width, sy = y % video.height;
      const int luma = yuv[sy * video.width + sx];
      // Each 2x2 block of luma shares one chroma sample. In a clip 320 wide, the pixel at (5, 3)
      // uses sample 1 * 160 + 2 = 162.
      const int chroma = (sy / 2) * (video.width / 2) + sx / 2;
      const int cb = yuv[luma_size + chroma] - 128;
      // The V plane follows Y and a U plane a quarter of its size, so it starts at 5/4 of the luma
      // size: for 320x240 at 76800 + 19200 = 96000.
      const int cr = yuv[luma_size * 5 / 4 + chroma] - 128;
      // The factors are in 256ths, so 359 stands for about 1.402, and the shift divides them out.
      // The alpha wraps on purpose of the cast: at x = 51, y = 1 it is 258, stored as 2.
      const uint8_t rgba[4] = {clamp(luma + (359 * cr >> 8)),
                               clamp(luma - ((88 * cb + 183 * cr) >> 8)),
                               clamp(luma + (454 * cb >> 8)), uint8_t(x * 5 + y * 3)};
      // Copying bytes puts red first in memory whatever the byte order of the machine; shifting
      // them into a uint32_t would not.
      std::memcpy(&frame[size_t(y) * width + x], rgba, 4);
    }
  }
  return frame;
}

// One context's RGB entry over the same frames: what the plugin must give.
class Reference {
 public:
  // The context is made for one size and one pair of modes, so a test that changes a mode needs
  // another Reference.
  Reference(int width, int height, int steady, int refine = 0) : width_(width), height_(height) {
    StyOptions options = STY_OPTIONS_INIT;
    options.steady = steady;
    options.refine = refine;
    context_ = sty_create(width, height, &options, nullptr);
    EXPECT_NE(context_, nullptr);
  }
  ~Reference() { sty_destroy(context_); }
  // A copy would hold the same context and destroy it a second time.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void reset() { sty_reset(context_); }
  // Each call moves the context on by one frame, so a test must call it exactly once per frame, in
  // stream order, even where only a later frame matters.
  Frame stylize(const Frame& input, int style) {
    Frame output(input.size());
    // Rows are packed, so the stride is four bytes a pixel. The const_cast is there because the
    // one image type describes both input and output.
    StyRgbImage in{
        width_,     height_,  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(input.data())),
        width_ * 4, STY_RGBA, input.size() * 4};
    // The output has the same shape as the input; only its memory differs.
    StyRgbImage out = in;
    out.data = reinterpret_cast<uint8_t*>(output.data());
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(sty_process_rgb(context_, &in, &out, style), STY_OK);
    return output;
  }

 private:
  int width_, height_;
  StyContext* context_;
};

// An instance of the plugin, with its parameters set as hosts set them.
class Instance {
 public:
  Instance(int width, int height) : handle_(plugin().construct(unsigned(width), unsigned(height))) {
    EXPECT_NE(handle_, nullptr);
  }
  ~Instance() { plugin().destruct(handle_); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // frei0r passes parameters by address, and a boolean is a double too, so one setter serves all
  // three.
  void set(int index, double value) { plugin().set_param_value(handle_, &value, index); }
  double get(int index) {
    // A value no test expects, so a getter that writes nothing is noticed.
    double value = -1;
    plugin().get_param_value(handle_, &value, index);
    return value;
  }
  Frame update(double time, const Frame& input) {
    // Filled with a pattern so that pixels the plugin leaves unwritten do not pass for zeros it
    // wrote.
    Frame output(input.size(), 0xDEADBEEF);
    const Frame before = input;
    plugin().update(handle_, time, input.data(), output.data());
    EXPECT_EQ(input, before) << "the input frame was written";
    return output;
  }
  // The host's frame itself as the output, as some hosts hand it over.
  Frame update_in_place(double time, Frame frame) {
    // The frame was taken by value, so the caller's input survives for the reference and the alpha
    // check.
    plugin().update(handle_, time, frame.data(), frame.data());
    return frame;
  }

 private:
  f0r_instance_t handle_;
};

constexpr int kStyle = 0, kSteady = 1, kRefine = 2;

TEST(Frei0r, DescribesItself) {
  f0r_plugin_info_t info{};
  plugin().get_plugin_info(&info);
  EXPECT_STREQ(info.name, "stylizeTamro");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  EXPECT_EQ(info.major_version, STY_VERSION_MAJOR);
  EXPECT_EQ(info.minor_version, STY_VERSION_MINOR);
  // ASSERT, because the lookups below use indices up to 2.
  ASSERT_EQ(info.num_params, 3);
  f0r_param_info_t style{}, steady{}, refine{};
  plugin().get_param_info(&style, kStyle);
  plugin().get_param_info(&steady, kSteady);
  plugin().get_param_info(&refine, kRefine);
  EXPECT_STREQ(style.name, "style");
  EXPECT_EQ(style.type, F0R_PARAM_DOUBLE);
  EXPECT_STREQ(steady.name, "steady");
  EXPECT_EQ(steady.type, F0R_PARAM_BOOL);
  EXPECT_STREQ(refine.name, "refine");
  EXPECT_EQ(refine.type, F0R_PARAM_BOOL);
  // A new instance shows the defaults, then each value is read back. 0.625 is exact in binary, so
  // plain equality holds.
  Instance instance(64, 48);
  EXPECT_EQ(instance.get(kStyle), 0.0);
  EXPECT_EQ(instance.get(kSteady), 0.0);
  instance.set(kStyle, 0.625);
  instance.set(kSteady, 1.0);
  EXPECT_EQ(instance.get(kStyle), 0.625);
  EXPECT_EQ(instance.get(kSteady), 1.0);
  // Read after the other two were set, so it also shows that they left this one alone.
  EXPECT_EQ(instance.get(kRefine), 0.0);
  instance.set(kRefine, 1.0);
  EXPECT_EQ(instance.get(kRefine), 1.0);
}

struct Size {
  const char* name;
  int width, height;
};
// Googletest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const Size& c, std::ostream* os) { *os << c.name; }

class Frei0rSizes : public testing::TestWithParam<Size> {};

// A stream of frames, out of place and in place by turns: the library's frames, alpha copied
// from the input.
TEST_P(Frei0rSizes, StreamEqualsTheLibrary) {
  const Size& s = GetParam();
  Instance instance(s.width, s.height);
  // 0.375 * 8 = 3, the style given to the reference below.
  instance.set(kStyle, 0.375);
  Reference reference(s.width, s.height, 0);
  for (int k = 0; k < 6; ++k) {
    const Frame input = clip_frame(k, s.width, s.height);
    // Both ways feed the same instance, so switching between them must not disturb what it carries
    // from frame to frame.
    const Frame output =
        k % 2 == 0 ? instance.update(k * 0.04, input) : instance.update_in_place(k * 0.04, input);
    ASSERT_EQ(output, reference.stylize(input, 3)) << "frame " << k;
    for (size_t i = 0; i < input.size(); ++i) {
      // The comparison above ties alpha to the library's output; this ties it to the input, byte 3
      // of each pixel.
      ASSERT_EQ(reinterpret_cast<const uint8_t*>(&output[i])[3],
                reinterpret_cast<const uint8_t*>(&input[i])[3])
          << "alpha of pixel " << i << ", frame " << k;
    }
  }
}

// Odd sizes and tiny ones exercise chroma that does not halve evenly; 600x400 exceeds a 320x240
// clip and so repeats it.
INSTANTIATE_TEST_SUITE_P(Cases, Frei0rSizes,
                         testing::Values(Size{"320x240", 320, 240}, Size{"317x239", 317, 239},
                                         Size{"600x400", 600, 400}, Size{"1x1", 1, 1},
                                         Size{"7x3", 7, 3}),
                         [](const testing::TestParamInfo<Size>& p) {
                           return std::string(p.param.name);
                         });

struct StyleCase {
  const char* name;
  double value;
  int style;
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class Frei0rStyles : public testing::TestWithParam<StyleCase> {};

// The style is round(value * 8) within 0 ... 8.
TEST_P(Frei0rStyles, ValueChoosesTheNearestStyle) {
  const StyleCase& c = GetParam();
  const Frame input = clip_frame(0, 96, 64);
  Instance instance(96, 64);
  instance.set(kStyle, c.value);
  Reference reference(96, 64, 0);
  ASSERT_EQ(instance.update(0, input), reference.stylize(input, c.style));
}

// Halves go up: 0.0625 * 8 = 0.5 gives 1, where rounding to even would give 0, while 0.0624 * 8 =
// 0.4992 gives 0. Beyond the range, 7.0 gives 56, held to 8, and -0.5 gives -4, held to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frei0rStyles,
    testing::Values(StyleCase{"zero", 0.0, 0}, StyleCase{"just_under_a_sixteenth", 0.0624, 0},
                    StyleCase{"a_sixteenth", 0.0625, 1}, StyleCase{"three_eighths", 0.375, 3},
                    StyleCase{"seven_sixteenths", 0.4375, 4}, StyleCase{"nearly_one", 0.99, 8},
                    StyleCase{"one", 1.0, 8}, StyleCase{"above_one", 7.0, 8},
                    StyleCase{"negative", -0.5, 0},
                    StyleCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const testing::TestParamInfo<StyleCase>& p) { return std::string(p.param.name); });

// Steady or refine on or off mid-stream starts a fresh context in that mode with the next frame;
// the style changes with the next frame and nothing is reset.
TEST(Frei0r, ParametersChangeMidStream) {
  const int width = 160, height = 120;
  Instance instance(width, height);
  instance.set(kStyle, 0.25);
  Reference plain(width, height, 0);
  int k = 0;
  for (; k < 3; ++k) {
    const Frame input = clip_frame(k, width, height);
    ASSERT_EQ(instance.update(k * 0.04, input), plain.stylize(input, 2)) << "frame " << k;
  }
  // 0.875 * 8 = 7. The same reference goes on, so the plugin must keep its context too.
  instance.set(kStyle, 0.875);
  for (; k < 5; ++k) {
    const Frame input = clip_frame(k, width, height);
    ASSERT_EQ(instance.update(k * 0.04, input), plain.stylize(input, 7)) << "frame " << k;
  }
  instance.set(kSteady, 1.0);
  // Its first frame is frame 5, so the plugin matches only if it has forgotten frames 0 to 4.
  Reference steady(width, height, 1);
  for (; k < 9; ++k) {
    const Frame input = clip_frame(k, width, height);
    ASSERT_EQ(instance.update(k * 0.04, input), steady.stylize(input, 7)) << "steady frame " << k;
  }
  instance.set(kRefine, 1.0);
  Reference both(width, height, 1, 1);
  for (; k < 12; ++k) {
    const Frame input = clip_frame(k, width, height);
    ASSERT_EQ(instance.update(k * 0.04, input), both.stylize(input, 7)) << "refined frame " << k;
  }
  // Both modes change before the next update, which must then match a new context with both off.
  instance.set(kSteady, 0.0);
  instance.set(kRefine, 0.0);
  Reference fresh(width, height, 0);
  const Frame input = clip_frame(k, width, height);
  ASSERT_EQ(instance.update(k * 0.04, input), fresh.stylize(input, 7)) << "frame after steady";
}

struct TimeCase {
  const char* name;
  double next_time;  // of frame 4, after frames at 10.00, 10.04, 10.08, 10.12
  bool reset;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class Frei0rTime : public testing::TestWithParam<TimeCase> {};

// Steady video, whose held colours show whether the frames before were forgotten.
TEST_P(Frei0rTime, GoingBackResets) {
  const TimeCase& c = GetParam();
  const int width = 160, height = 120;
  Instance instance(width, height);
  instance.set(kSteady, 1.0);
  Reference reference(width, height, 1);
  // Sees the same frames but is never reset, to show what the output would be if the plugin
  // ignored the time.
  Reference unbroken(width, height, 1);
  for (int k = 0; k < 7; ++k) {
    // After the jump time runs forward again: from 10.119 come 10.159 and 10.199, so at most one
    // reset is expected, at frame 4.
    const double time = k < 4 ? 10.0 + k * 0.04 : c.next_time + (k - 4) * 0.04;
    const Frame input = clip_frame(k, width, height);
    if (k == 4 && c.reset) reference.reset();
    const Frame expected = reference.stylize(input, 0);
    const Frame carried_on = unbroken.stylize(input, 0);
    // Without this check a reset case could pass with a plugin that never resets, if the clip gave
    // equal frames either way.
    if (k == 4 && c.reset) {
      ASSERT_TRUE(carried_on != expected) << "frame 4 does not tell a reset apart";
    }
    ASSERT_EQ(instance.update(time, input), expected) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Frei0rTime,
                         testing::Values(TimeCase{"forward", 10.16, false},
                                         TimeCase{"same_time", 10.12, false},
                                         TimeCase{"an_hour_ahead", 3610.0, false},
                                         TimeCase{"a_millisecond_back", 10.119, true},
                                         TimeCase{"back_to_zero", 0.0, true}),
                         [](const testing::TestParamInfo<TimeCase>& p) {
                           return std::string(p.param.name);
                         });

// Sizes the library cannot take make no instance, which hosts report.
TEST(Frei0r, RefusedSizesMakeNoInstance) {
  for (const auto& [width, height] :
       {std::pair{0u, 0u}, std::pair{0u, 480u}, std::pair{100000u, 100000u}}) {
    // Called directly, since Instance expects a handle and would hand a null one to destruct.
    const f0r_instance_t instance = plugin().construct(width, height);
    EXPECT_EQ(instance, nullptr) << width << "x" << height;
    if (instance != nullptr) plugin().destruct(instance);
  }
}

}  // namespace
