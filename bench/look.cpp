// Look benchmark: how the refined look changes what the pictures look like, against the default
// look, by the measures of look_measures.h, and what it costs.
//
//   sty_look [--style N] [--cost] PICTURE ...
//
// A PICTURE is a PNG photo or a 4:2:0 Y4M clip. Each goes through four contexts of its own size:
// the default and the refined look, each once as it is and once with the edge weight curve made
// flat after the first frame, which leaves the segmentation and the painting as they are and
// draws no outlines: the colour layer. A photo is shown twice, its second frame measured; a clip
// is measured on every frame after its first, and the means are printed. Specks are counted on the
// pictures with outlines, every other measure on the colour layer; the hue error is the mean hue
// difference in degrees between the colour layer and the input over pixels whose input chroma lies
// 16 or more from grey. Photos go to YUV through libyuv's full-range BT.601 (J420), as camera
// frames are; the clips are taken as they are.
//
// --cost: ms per 1280 x 720 frame of the sample clip scaled up, default, steady, refine and
// steady + refine, on 1 and 4 threads (best of 3 runs of 30 frames after 4 to warm up).
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "libyuv.h"
#include "look_measures.h"
#include "stylize/context_state.h"
#include "stylizeTamro/context.h"

namespace {

using Frame = std::vector<uint8_t>;  // I420, chroma planes of (w + 1) / 2 x (h + 1) / 2

struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<Frame> frames;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "sty_look: %s\n", what.c_str());
  std::exit(1);
}

int half(int side) { return (side + 1) / 2; }
size_t frame_bytes(int w, int h) {
  return static_cast<size_t>(w) * h + 2 * static_cast<size_t>(half(w)) * half(h);
}

Picture read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) fail("cannot read " + path);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) fail(path + ": bad PNG");
  Picture p{path, static_cast<int>(image.width), static_cast<int>(image.height), {}};
  Frame f(frame_bytes(p.width, p.height));
  const size_t n = static_cast<size_t>(p.width) * p.height;
  const size_t q = static_cast<size_t>(half(p.width)) * half(p.height);
  libyuv::RAWToJ420(rgb.data(), 3 * p.width, f.data(), p.width, f.data() + n, half(p.width),
                    f.data() + n + q, half(p.width), p.width, p.height);
  p.frames = {f, f};
  return p;
}

Picture read_y4m(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header;
  if (!std::getline(in, header) || header.rfind("YUV4MPEG2", 0) != 0) fail(path + ": not Y4M");
  Picture p{path, 0, 0, {}};
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == 'W' && header[i - 1] == ' ') p.width = std::atoi(header.c_str() + i + 1);
    if (header[i] == 'H' && header[i - 1] == ' ') p.height = std::atoi(header.c_str() + i + 1);
  }
  std::string line;
  while (std::getline(in, line)) {
    Frame f(frame_bytes(p.width, p.height));
    if (!in.read(reinterpret_cast<char*>(f.data()), static_cast<std::streamsize>(f.size()))) break;
    p.frames.push_back(std::move(f));
  }
  if (p.frames.size() < 2) fail(path + ": fewer than two frames");
  return p;
}

struct ContextDeleter {
  void operator()(StyContext* c) const { sty_destroy(c); }
};

StyContext* create(int w, int h, bool steady, bool refine, int threads) {
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = steady ? 1 : 0;
  options.refine = refine ? 1 : 0;
  options.threads = threads;
  int status = STY_OK;
  StyContext* c = sty_create(w, h, &options, &status);
  if (!c) fail(std::string("sty_create: ") + sty_status_text(status));
  return c;
}

Frame process(StyContext* c, const Frame& in, int w, int h, int style) {
  Frame copy = in, out(in.size());
  StyImage a, b;
  sty_image_packed(&a, copy.data(), copy.size(), w, h, STY_LAYOUT_I420);
  sty_image_packed(&b, out.data(), out.size(), w, h, STY_LAYOUT_I420);
  if (sty_process(c, &a, &b, style) != STY_OK) fail("sty_process failed");
  return out;
}

// Every sample of a chroma plane at full size.
std::vector<uint8_t> full_chroma(const uint8_t* plane, int w, int h) {
  std::vector<uint8_t> full(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      full[static_cast<size_t>(y) * w + x] = plane[(y / 2) * half(w) + x / 2];
  }
  return full;
}

double hue_error(const Frame& in, const Frame& out, int w, int h) {
  const size_t n = static_cast<size_t>(w) * h;
  const size_t q = static_cast<size_t>(half(w)) * half(h);
  double sum = 0;
  int64_t count = 0;
  for (size_t i = 0; i < q; ++i) {
    const int iu = in[n + i] - 128, iv = in[n + q + i] - 128;
    const int ou = out[n + i] - 128, ov = out[n + q + i] - 128;
    if (iu * iu + iv * iv < 16 * 16) continue;
    double d = std::fabs(std::atan2(iv, iu) - std::atan2(ov, ou)) * 180.0 / M_PI;
    if (d > 180) d = 360 - d;
    sum += d;
    ++count;
  }
  return count == 0 ? 0 : sum / static_cast<double>(count);
}

struct Measures {
  double zigzag = 0, blocky = 0, aligned = 0, specks = 0, hue = 0;
  int frames = 0;
  void add(const Frame& in, const Frame& layer, const Frame& drawn, int w, int h) {
    const size_t n = static_cast<size_t>(w) * h;
    const size_t q = static_cast<size_t>(half(w)) * half(h);
    const std::vector<uint8_t> u = full_chroma(layer.data() + n, w, h);
    const std::vector<uint8_t> v = full_chroma(layer.data() + n + q, w, h);
    const sty::bench::Mask b =
        sty::bench::colour_boundaries(layer.data(), u.data(), v.data(), w, h);
    const sty::bench::Mask e = sty::bench::input_edges(in.data(), w, h);
    zigzag += sty::bench::zigzag_share(b, w, h);
    blocky += sty::bench::blocky_per_mp(b, e, w, h);
    aligned += sty::bench::aligned_share(b, e, w, h);
    specks += sty::bench::specks_per_mp(drawn.data(), w, h);
    hue += hue_error(in, layer, w, h);
    ++frames;
  }
  Measures mean() const {
    Measures m = *this;
    for (double* x : {&m.zigzag, &m.blocky, &m.aligned, &m.specks, &m.hue}) *x /= frames;
    return m;
  }
};

Measures measure(const Picture& p, bool refine, int style) {
  std::unique_ptr<StyContext, ContextDeleter> drawn(create(p.width, p.height, false, refine, 1));
  std::unique_ptr<StyContext, ContextDeleter> layer(create(p.width, p.height, false, refine, 1));
  Measures m;
  for (size_t k = 0; k < p.frames.size(); ++k) {
    const Frame with_outlines = process(drawn.get(), p.frames[k], p.width, p.height, style);
    const Frame colours = process(layer.get(), p.frames[k], p.width, p.height, style);
    // The curve is made on the first frame; from then on it draws nothing.
    if (k == 0) std::memset(layer->style.edgeMapArray, 255, 256);
    if (k > 0) m.add(p.frames[k], colours, with_outlines, p.width, p.height);
  }
  return m.mean();
}

void print_row(const std::string& name, const char* mode, const Measures& m) {
  std::printf("| %s | %s | %.2f %% | %.0f | %.3f | %.0f | %.1f° |\n", name.c_str(), mode,
              100 * m.zigzag, m.blocky, m.aligned, m.specks, m.hue);
}

void cost(const Picture& clip, int style) {
  const int w = 1280, h = 720;
  std::vector<Frame> frames;
  const size_t sn = static_cast<size_t>(clip.width) * clip.height;
  const size_t sq = static_cast<size_t>(half(clip.width)) * half(clip.height);
  for (const Frame& f : clip.frames) {
    Frame big(frame_bytes(w, h));
    libyuv::I420Scale(f.data(), clip.width, f.data() + sn, half(clip.width), f.data() + sn + sq,
                      half(clip.width), clip.width, clip.height, big.data(), w, big.data() + w * h,
                      w / 2, big.data() + w * h + w * h / 4, w / 2, w, h, libyuv::kFilterBox);
    frames.push_back(std::move(big));
  }
  std::printf(
      "\n| ms per 1280 x 720 frame | threads | default | refine | × | steady | steady + "
      "refine | × |\n|---|---|---|---|---|---|---|---|\n");
  for (int threads : {1, 4}) {
    double best[2][2] = {{1e30, 1e30}, {1e30, 1e30}};  // [steady][refine]
    for (int repeat = 0; repeat < 3; ++repeat) {
      for (int steady = 0; steady < 2; ++steady) {
        for (int refine = 0; refine < 2; ++refine) {
          std::unique_ptr<StyContext, ContextDeleter> c(create(w, h, steady, refine, threads));
          Frame buffer(frames[0].size());
          StyImage image;
          sty_image_packed(&image, buffer.data(), buffer.size(), w, h, STY_LAYOUT_I420);
          const auto one = [&](size_t k) {
            std::memcpy(buffer.data(), frames[k % frames.size()].data(), buffer.size());
            sty_process(c.get(), &image, &image, style);
          };
          for (size_t k = 0; k < 4; ++k) one(k);
          const auto start = std::chrono::steady_clock::now();
          for (size_t k = 4; k < 34; ++k) one(k);
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count() /
              30;
          best[steady][refine] = std::min(best[steady][refine], ms);
        }
      }
    }
    std::printf("| | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", threads, best[0][0],
                best[0][1], best[0][1] / best[0][0], best[1][0], best[1][1],
                best[1][1] / best[1][0]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int style = 0;
  bool with_cost = false;
  std::vector<Picture> pictures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--style" && i + 1 < argc) {
      style = std::atoi(argv[++i]);
    } else if (arg == "--cost") {
      with_cost = true;
    } else if (arg.size() > 4 && arg.substr(arg.size() - 4) == ".y4m") {
      pictures.push_back(read_y4m(arg));
    } else if (arg.size() > 4 && arg.substr(arg.size() - 4) == ".png") {
      pictures.push_back(read_png(arg));
    } else {
      std::fprintf(stderr, "usage: sty_look [--style N] [--cost] PICTURE.png|CLIP.y4m ...\n");
      return 2;
    }
  }
  std::printf(
      "| picture | look | zigzag | blocky per MP | aligned | specks per MP | hue error |\n"
      "|---|---|---|---|---|---|---|\n");
  Measures sums[2];
  for (const Picture& p : pictures) {
    const std::string name = p.name.substr(p.name.find_last_of('/') + 1);
    for (int refine = 0; refine < 2; ++refine) {
      const Measures m = measure(p, refine, style);
      print_row(name, refine ? "refine" : "default", m);
      Measures& s = sums[refine];
      s.zigzag += m.zigzag, s.blocky += m.blocky, s.aligned += m.aligned, s.specks += m.specks;
      s.hue += m.hue, ++s.frames;
    }
  }
  if (!pictures.empty()) {
    print_row("mean", "default", sums[0].mean());
    print_row("mean", "refine", sums[1].mean());
  }
  for (const Picture& p : pictures) {
    if (with_cost && p.frames.size() > 2) {
      cost(p, style);
      break;
    }
  }
  return 0;
}
