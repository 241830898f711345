#include "camera_clip.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace sty::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr FrameSize kSize = {320, 240};
constexpr int kFrames = 30;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "sty_flicker: %s\n", message.c_str());
  std::exit(2);
}

struct Photo {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // R, G, B
};

Photo read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) fail("cannot read " + path);
  image.format = PNG_FORMAT_RGB;
  Photo photo;
  photo.width = static_cast<int>(image.width);
  photo.height = static_cast<int>(image.height);
  photo.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, photo.rgb.data(), 0, nullptr)) {
    fail(path + ": " + image.message);
  }
  return photo;
}

// What the camera does to the photo over the clip. Lengths in output pixels, rates per frame.
struct Scene {
  const char* photo;
  double window = 0.9;  // share of the largest 4:3 region of the photo the first frame shows
  double pan_x = 0, pan_y = 0;  // window movement
  double zoom = 0;              // relative window shrink
  double gain = 1, drift = 0;   // exposure, and the amplitude of its slow swing over the clip
  double contrast = 1, saturation = 1;
  double read_noise = 0, shot_noise = 0;  // noise variance read^2 + shot * level, per channel
  double shake = 0;                       // handheld: smooth wandering of the whole picture
  double wind = 0;                        // local swaying of the texture
  // An elliptical object (centre and radii as shares of the frame) whose content sways
  // sideways by object_sway over the clip, over a still background.
  double object_x = 0, object_y = 0, object_rx = 0, object_ry = 0, object_sway = 0;
};

// A value in [0, 1) from a 64-bit counter (splitmix64).
double uniform(uint64_t n) {
  uint64_t z = n + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// Close to a standard normal value: a sum of four uniform ones, scaled to variance 1.
double normal(uint64_t n) {
  const double sum = uniform(4 * n) + uniform(4 * n + 1) + uniform(4 * n + 2) + uniform(4 * n + 3);
  return (sum - 2.0) * std::sqrt(3.0);
}

// One channel of the photo at (x, y), bilinear, clamped at the borders.
double sample(const Photo& p, double x, double y, int channel) {
  x = std::clamp(x, 0.0, p.width - 1.0);
  y = std::clamp(y, 0.0, p.height - 1.0);
  const int x0 = std::min(static_cast<int>(x), p.width - 2),
            y0 = std::min(static_cast<int>(y), p.height - 2);
  const double fx = x - x0, fy = y - y0;
  const auto at = [&](int xx, int yy) {
    return static_cast<double>(p.rgb[(static_cast<size_t>(yy) * p.width + xx) * 3 + channel]);
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

uint8_t to_byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Sensor noise of frame k, one standard normal field per channel, blurred by [1 2 1] both ways as
// demosaicking and the camera's own denoising leave it (spatially correlated), then scaled back
// to variance 1.
std::vector<double> noise_field(int k, uint64_t seed) {
  const int w = kSize.width, h = kSize.height;
  std::vector<double> white(static_cast<size_t>(w) * h * 3), out(white.size());
  for (size_t i = 0; i < white.size(); ++i) {
    white[i] = normal((seed << 40) ^ ((static_cast<uint64_t>(k) << 24) + i));
  }
  const double rescale = 16.0 / 6.0;  // 1 / sqrt of the sum of the squared weights
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int yy = std::clamp(y + dy, 0, h - 1), xx = std::clamp(x + dx, 0, w - 1);
            sum += (2 - std::abs(dx)) * (2 - std::abs(dy)) *
                   white[(static_cast<size_t>(yy) * w + xx) * 3 + ch];
          }
        out[(static_cast<size_t>(y) * w + x) * 3 + ch] = sum / 16.0 * rescale;
      }
  return out;
}

// Frame k of the scene as RGB bytes; seed sets the noise of different clips apart, and 0 leaves
// it out.
std::vector<uint8_t> render(const Photo& p, const Scene& s, int k, uint64_t seed) {
  const int w = kSize.width, h = kSize.height;
  // The largest 4:3 region of the photo, shrunk to the window and centred.
  const double region_w = std::min<double>(p.width, p.height * 4.0 / 3.0);
  const double scale0 = region_w * s.window / w;
  const double scale = scale0 * std::pow(1.0 - s.zoom, k);
  const double centre_x = p.width / 2.0 + s.pan_x * scale0 * (k - kFrames / 2.0);
  const double centre_y = p.height / 2.0 + s.pan_y * scale0 * (k - kFrames / 2.0);
  // The shake: two slow swings of incommensurate periods on each axis.
  const double t = static_cast<double>(k);
  const double shake_x =
      s.shake * (std::sin(2 * kPi * t / 23.0) + 0.5 * std::sin(2 * kPi * t / 7.3));
  const double shake_y =
      s.shake * (std::cos(2 * kPi * t / 19.0) + 0.5 * std::sin(2 * kPi * t / 5.9));
  const double gain = s.gain * (1.0 + s.drift * std::sin(2 * kPi * t / kFrames));
  const double sway = s.object_sway * std::sin(2 * kPi * t / kFrames);
  const std::vector<double> noise = seed != 0 ? noise_field(k, seed) : std::vector<double>{};
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double ox = x + shake_x, oy = y + shake_y;
      if (s.wind > 0) {
        ox += s.wind * std::sin(2 * kPi * (y / 23.0 + t / 11.0)) *
              std::sin(2 * kPi * (x / 37.0 + t / 17.0));
        oy += 0.5 * s.wind * std::sin(2 * kPi * (x / 29.0 - t / 13.0));
      }
      if (s.object_rx > 0) {
        const double dx = (x - sway - s.object_x * w) / (s.object_rx * w);
        const double dy = (y - s.object_y * h) / (s.object_ry * h);
        if (dx * dx + dy * dy <= 1.0) ox -= sway;
      }
      const double px = centre_x + (ox - w / 2.0) * scale, py = centre_y + (oy - h / 2.0) * scale;
      // The lens and the camera's scaler: the mean over the pixel's footprint on the photo.
      double c[3] = {0, 0, 0};
      for (int sy = -1; sy <= 1; ++sy)
        for (int sx = -1; sx <= 1; ++sx)
          for (int ch = 0; ch < 3; ++ch)
            c[ch] += sample(p, px + sx * scale / 3.0, py + sy * scale / 3.0, ch) / 9.0;
      const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
      for (int ch = 0; ch < 3; ++ch) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3 + ch;
        double v = luma + s.saturation * (c[ch] - luma);
        v = gain * (128.0 + s.contrast * (v - 128.0));
        if (seed != 0) {
          const double variance = s.read_noise * s.read_noise + s.shot_noise * std::max(v, 0.0);
          v += std::sqrt(variance) * noise[i];
        }
        rgb[i] = to_byte(v);
      }
    }
  }
  return rgb;
}

// Studio-range BT.601, as cameras deliver it; chroma from the mean of each 2 x 2 block.
std::vector<uint8_t> to_i420(const std::vector<uint8_t>& rgb) {
  const int w = kSize.width, h = kSize.height;
  std::vector<uint8_t> out(kSize.frame_bytes());
  uint8_t* u = out.data() + kSize.pixels();
  uint8_t* v = u + kSize.pixels() / 4;
  const auto at = [&](int x, int y, int ch) {
    return rgb[(static_cast<size_t>(y) * w + x) * 3 + ch];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
          ((66 * at(x, y, 0) + 129 * at(x, y, 1) + 25 * at(x, y, 2) + 128) >> 8) + 16);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int d = 0; d < 4; ++d) {
        r += at(2 * x + d % 2, 2 * y + d / 2, 0);
        g += at(2 * x + d % 2, 2 * y + d / 2, 1);
        b += at(2 * x + d % 2, 2 * y + d / 2, 2);
      }
      const size_t i = static_cast<size_t>(y) * (w / 2) + x;
      u[i] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
      v[i] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
    }
  return out;
}

std::vector<uint8_t> to_nv21(const std::vector<uint8_t>& i420) {
  std::vector<uint8_t> out(i420.begin(), i420.begin() + kSize.pixels());
  const uint8_t* u = i420.data() + kSize.pixels();
  const uint8_t* v = u + kSize.pixels() / 4;
  for (int64_t i = 0; i < kSize.pixels() / 4; ++i) {
    out.push_back(v[i]);
    out.push_back(u[i]);
  }
  return out;
}

// Per RGB channel: about 0.3 and 0.6 levels of mean absolute luma change between frames, as the
// camera clips of tests/data show in their still parts and twice that.
constexpr double kLowRead = 0.25, kLowShot = 0.0006;  // a well-lit camera
constexpr double kHighRead = 0.5, kHighShot = 0.011;  // a small sensor at high gain

Scene dark_face() {
  Scene s{"chelsea.png"};
  s.gain = 0.3, s.saturation = 0.45, s.read_noise = kHighRead, s.shot_noise = kHighShot;
  s.object_x = 0.5, s.object_y = 0.5, s.object_rx = 0.33, s.object_ry = 0.45, s.object_sway = 5;
  return s;
}
Scene bright_flat() {
  Scene s{"coffee.png"};
  s.gain = 1.3, s.contrast = 0.45, s.saturation = 0.8, s.drift = 0.03;
  s.read_noise = kLowRead, s.shot_noise = kLowShot;
  return s;
}
Scene foliage() {
  Scene s{"chelsea.png"};
  s.wind = 1.6, s.shake = 0.8, s.read_noise = kLowRead, s.shot_noise = kLowShot;
  return s;
}
Scene slow_pan() {
  Scene s{"coffee.png"};
  s.window = 0.75, s.pan_x = 0.6, s.pan_y = 0.2, s.read_noise = kLowRead, s.shot_noise = kLowShot;
  return s;
}
Scene noisy_zoom() {
  Scene s{"chelsea.png"};
  s.window = 0.95, s.zoom = 0.004, s.gain = 0.7, s.drift = 0.06;
  s.read_noise = kHighRead, s.shot_noise = kHighShot;
  return s;
}

struct Entry {
  CameraClipInfo info;
  Scene first;
  Scene second;  // after the cut at half the clip; the first scene throughout without a photo
};

const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {{"dark_face",
        "dark, low saturation, strong noise, a face swaying over a still blurred background"},
       dark_face(),
       Scene{nullptr}},
      {{"bright_flat", "bright, low contrast, light noise, slow exposure drift, fixed camera"},
       bright_flat(),
       Scene{nullptr}},
      {{"foliage", "fine texture swaying in the wind, handheld, light noise"},
       foliage(),
       Scene{nullptr}},
      {{"slow_pan", "a slow pan over a still scene, light noise"}, slow_pan(), Scene{nullptr}},
      {{"noisy_zoom", "a slow zoom, strong noise, exposure drift"}, noisy_zoom(), Scene{nullptr}},
      {{"pan_cut", "a slow pan cut to a dark noisy scene at frame 15"}, slow_pan(), dark_face()},
  };
  return list;
}

}  // namespace

const std::vector<CameraClipInfo>& camera_clips() {
  static const std::vector<CameraClipInfo> infos = [] {
    std::vector<CameraClipInfo> out;
    for (const Entry& e : entries()) out.push_back(e.info);
    return out;
  }();
  return infos;
}

CameraClip make_camera_clip(const std::string& name, const std::string& photo_dir) {
  for (size_t n = 0; n < entries().size(); ++n) {
    const Entry& e = entries()[n];
    if (name != e.info.name) continue;
    CameraClip out{Clip{kSize, {}, {}}, {}};
    const Photo first = read_png(photo_dir + "/" + e.first.photo);
    const Photo second = e.second.photo ? read_png(photo_dir + "/" + e.second.photo) : Photo{};
    for (int k = 0; k < kFrames; ++k) {
      const bool after_cut = e.second.photo && k >= kFrames / 2;
      const Photo& photo = after_cut ? second : first;
      const Scene& scene = after_cut ? e.second : e.first;
      out.clip.i420.push_back(to_i420(render(photo, scene, k, n + 1)));
      out.clip.nv21.push_back(to_nv21(out.clip.i420.back()));
      out.clean_nv21.push_back(to_nv21(to_i420(render(photo, scene, k, 0))));
    }
    return out;
  }
  fail("unknown clip " + name);
}

}  // namespace sty::bench
