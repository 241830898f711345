// Flicker benchmark: how much the output of each style changes from frame to frame, measured
// against the input's own change, in the default mode and the steady mode.
//
//   sty_flicker [--repeat N] [--styles 0,3,8] [--detail] [--refine] CLIP ...
//
// A CLIP is a Y4M file or the name of a camera clip the benchmark makes from the sample photos
// (camera_clip.h; --list names them, --save DIR writes each clip's input there as Y4M to look at).
// Every clip runs through a fresh context per mode and style, as NV21 frames at the clip's own
// size. Printed per clip, mode and style (markdown), from the input and output frames:
// - Y ratio, C ratio: mean absolute change between consecutive output frames, luma and chroma,
//   divided by the input's;
// - still, deep: 8 x 8 luma blocks (with the 4 x 4 chroma blocks over them) whose input luma and
//   chroma change by less than 1 level on average between two frames, as a share of all blocks
//   (for a camera clip, its frames without the sensor noise: the scene is still, whatever the
//   noise does); a deep-still block is a still block whose eight neighbours are still too;
// - false flicker: per mille of still blocks, and of deep-still blocks, whose output changes by
//   more than 4 levels on average in luma or in chroma;
// - still share Y, C: the output change inside still blocks divided by the input change of the
//   whole frame;
// - fidelity: mean and worst per-frame mean absolute luma difference from the default output of
//   the same frames; "cut": the worst of these on the first frame after a cut in the input (a mean
//   luma change above 20); "first": whether the first frame is the default output byte for byte;
//   in the goals table also the mean absolute V/U difference (C fidelity, no goal);
// - ms per frame (best of the repeats, the modes taking turns) and the steady mode's cost over the
//   default one.
// --refine turns on the refined look in both modes, and runs each mode without it too: a last
// table gives, per clip and mode, the refined look's output change over the same mode's without
// it, luma and chroma, over all styles together and the least and largest of a style. Without
// --detail, one line per clip and mode gives the worst style of each column. A
// last table holds the steady mode's worst styles against its goals; there the false flicker of
// still blocks is the block measure, whose goal holds for dark clips (mean input luma below 90).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "camera_clip.h"
#include "clip.h"
#include "stylizeTamro/stylizeTamro.h"

namespace {

using sty::bench::Clip;
using Frame = std::vector<uint8_t>;

constexpr int kBlock = 8;             // luma block side
constexpr int64_t kStillLevel = 1;    // input change below this mean is still
constexpr int64_t kFlickerLevel = 4;  // output change above this mean in a still block
constexpr int64_t kCutLevel = 20;     // input luma change above this mean is a cut
constexpr double kDarkLuma = 90;      // dark: mean input luma below a third of the range

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: sty_flicker [--repeat N] [--styles 0,3,8] [--detail] [--refine] [--list] "
               "[--save DIR] "
               "CLIP ...\n");
  std::exit(2);
}

struct Metrics {
  double in_luma = 0, in_chroma = 0;  // sums of absolute changes between frames
  double out_luma = 0, out_chroma = 0;
  double still_luma = 0, still_chroma = 0;  // output change inside still blocks
  int64_t blocks = 0, still = 0, deep = 0, still_flicker = 0, deep_flicker = 0;
  double fidelity_mean = 0, fidelity_worst = 0, cut_worst = -1;
  double chroma_fidelity = 0;  // mean absolute V/U difference from the default output
  bool first_exact = true;
  double ms_per_frame = 0;
  double luma_change = 0;  // mean absolute luma change of a pixel between consecutive frames
  double input_luma = 0;   // mean input luma
  // The least mean fidelity (luma levels) from this output of any output that meets the deep-still
  // goal (no deep-still block changes by more than 4 levels of luma) or the still-share goal of
  // luma (0.05): where this output changes by d beyond what the goal allows, the other output is
  // at least d / 2 from it on the two frames together, by the triangle inequality.
  double deep_floor = 0, share_floor = 0;

  double luma_ratio() const { return in_luma > 0 ? out_luma / in_luma : 0; }
  double chroma_ratio() const { return in_chroma > 0 ? out_chroma / in_chroma : 0; }
  double still_share_luma() const { return in_luma > 0 ? still_luma / in_luma : 0; }
  double still_share_chroma() const { return in_chroma > 0 ? still_chroma / in_chroma : 0; }
  double still_permille() const { return still ? 1000.0 * still_flicker / still : 0; }
  double deep_permille() const { return deep ? 1000.0 * deep_flicker / deep : 0; }
};

int64_t absolute_difference(const uint8_t* a, const uint8_t* b, size_t count) {
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
  return sum;
}

// Sums of absolute changes of one 8 x 8 luma block and its 4 x 4 V/U pairs in NV21 frames.
struct BlockChange {
  int64_t luma;
  int64_t chroma;
};

BlockChange block_change(const Frame& a, const Frame& b, int width, int height, int bx, int by) {
  BlockChange c{0, 0};
  for (int y = 0; y < kBlock; ++y) {
    const size_t row = static_cast<size_t>(by * kBlock + y) * width + bx * kBlock;
    c.luma += absolute_difference(a.data() + row, b.data() + row, kBlock);
  }
  const size_t chroma = static_cast<size_t>(width) * height;
  for (int y = 0; y < kBlock / 2; ++y) {
    const size_t row = chroma + static_cast<size_t>(by * kBlock / 2 + y) * width + bx * kBlock;
    c.chroma += absolute_difference(a.data() + row, b.data() + row, kBlock);
  }
  return c;
}

constexpr int64_t kLumaSamples = kBlock * kBlock;
constexpr int64_t kChromaSamples = kBlock * kBlock / 2;  // V and U

// still_frames: the frames whose change tells still blocks (the input, or a camera clip's frames
// without noise); reference: the default output of the same frames.
Metrics measure(const Clip& clip, const std::vector<Frame>& still_frames,
                const std::vector<Frame>& out, const std::vector<Frame>& reference) {
  const int w = clip.size.width, h = clip.size.height;
  const size_t luma = static_cast<size_t>(w) * h;
  const size_t chroma = luma / 2;
  const int bw = w / kBlock, bh = h / kBlock;
  Metrics m;
  std::vector<uint8_t> still(static_cast<size_t>(bw) * bh);
  const int frames = clip.frame_count();
  for (int k = 0; k < frames; ++k) {
    const int64_t fidelity = absolute_difference(out[k].data(), reference[k].data(), luma);
    const double f = static_cast<double>(fidelity) / static_cast<double>(luma);
    m.fidelity_mean += f / frames;
    m.fidelity_worst = std::max(m.fidelity_worst, f);
    m.chroma_fidelity += static_cast<double>(absolute_difference(
                             out[k].data() + luma, reference[k].data() + luma, luma / 2)) /
                         static_cast<double>(luma / 2) / frames;
    const auto luma_begin = clip.nv21[k].begin();
    m.input_luma +=
        static_cast<double>(std::accumulate(luma_begin, luma_begin + luma, int64_t{0})) /
        static_cast<double>(luma) / frames;
    if (k == 0) {
      m.first_exact = out[0] == reference[0];
      continue;
    }
    const Frame& in0 = clip.nv21[k - 1];
    const Frame& in1 = clip.nv21[k];
    const int64_t in_luma = absolute_difference(in0.data(), in1.data(), luma);
    m.in_luma += static_cast<double>(in_luma);
    m.in_chroma +=
        static_cast<double>(absolute_difference(in0.data() + luma, in1.data() + luma, chroma));
    m.out_luma += static_cast<double>(absolute_difference(out[k - 1].data(), out[k].data(), luma));
    m.out_chroma += static_cast<double>(
        absolute_difference(out[k - 1].data() + luma, out[k].data() + luma, chroma));
    if (in_luma > kCutLevel * static_cast<int64_t>(luma)) m.cut_worst = std::max(m.cut_worst, f);

    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        const BlockChange c = block_change(still_frames[k - 1], still_frames[k], w, h, bx, by);
        still[static_cast<size_t>(by) * bw + bx] =
            c.luma < kStillLevel * kLumaSamples && c.chroma < kStillLevel * kChromaSamples;
      }
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        ++m.blocks;
        if (!still[static_cast<size_t>(by) * bw + bx]) continue;
        bool deep = bx > 0 && by > 0 && bx < bw - 1 && by < bh - 1;
        for (int dy = -1; deep && dy <= 1; ++dy)
          for (int dx = -1; deep && dx <= 1; ++dx)
            deep = still[static_cast<size_t>(by + dy) * bw + bx + dx] != 0;
        const BlockChange c = block_change(out[k - 1], out[k], w, h, bx, by);
        const bool flicker =
            c.luma > kFlickerLevel * kLumaSamples || c.chroma > kFlickerLevel * kChromaSamples;
        ++m.still;
        m.still_flicker += flicker;
        m.still_luma += static_cast<double>(c.luma);
        m.still_chroma += static_cast<double>(c.chroma);
        if (deep) {
          ++m.deep;
          m.deep_flicker += flicker;
          m.deep_floor +=
              static_cast<double>(std::max<int64_t>(c.luma - kFlickerLevel * kLumaSamples, 0));
        }
      }
  }
  if (frames > 1) m.luma_change = m.out_luma / static_cast<double>(frames - 1) / luma;
  const double pairs_of_frames = 2.0 * frames * static_cast<double>(luma);
  m.deep_floor /= pairs_of_frames;
  m.share_floor = std::max(0.0, m.still_luma - 0.05 * m.in_luma) / pairs_of_frames;
  return m;
}

// The refined look in both modes, and each mode without it for comparison (--refine).
bool refined_look = false;

// One pass of the clip through a fresh context; the output frames and the seconds it took.
double stylize_clip(const Clip& clip, const std::vector<Frame>& frames, int style, bool steady,
                    bool refine, std::vector<Frame>* out) {
  StyOptions options;
  sty_options_init(&options);
  options.steady = steady ? 1 : 0;
  options.refine = refine ? 1 : 0;
  int status = STY_OK;
  StyContext* context = sty_create(clip.size.width, clip.size.height, &options, &status);
  if (!context) {
    std::fprintf(stderr, "sty_flicker: sty_create: %s\n", sty_status_text(status));
    std::exit(1);
  }
  out->assign(frames.begin(), frames.end());
  const auto start = std::chrono::steady_clock::now();
  for (Frame& frame : *out) {
    StyImage image;
    sty_image_packed(&image, frame.data(), frame.size(), clip.size.width, clip.size.height,
                     STY_LAYOUT_NV21);
    status = sty_process(context, &image, &image, style);
    if (status != STY_OK) {
      std::fprintf(stderr, "sty_flicker: sty_process: %s\n", sty_status_text(status));
      std::exit(1);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sty_destroy(context);
  return seconds;
}

struct StyleResult {
  int style;
  Metrics standard;
  Metrics steady;
  // With --refine, both modes without the refined look.
  Metrics plain_standard;
  Metrics plain_steady;
};

StyleResult run_style(const sty::bench::CameraClip& camera, int style, int repeat) {
  const Clip& clip = camera.clip;
  std::vector<Frame> standard, steady;
  double best_standard = 1e30, best_steady = 1e30;
  for (int r = 0; r < repeat; ++r) {
    best_standard = std::min(best_standard,
                             stylize_clip(clip, clip.nv21, style, false, refined_look, &standard));
    best_steady =
        std::min(best_steady, stylize_clip(clip, clip.nv21, style, true, refined_look, &steady));
  }
  StyleResult result{style,
                     measure(clip, camera.clean_nv21, standard, standard),
                     measure(clip, camera.clean_nv21, steady, standard),
                     {},
                     {}};
  result.standard.ms_per_frame = 1000.0 * best_standard / clip.frame_count();
  result.steady.ms_per_frame = 1000.0 * best_steady / clip.frame_count();
  if (refined_look) {
    stylize_clip(clip, clip.nv21, style, false, false, &standard);
    stylize_clip(clip, clip.nv21, style, true, false, &steady);
    result.plain_standard = measure(clip, camera.clean_nv21, standard, standard);
    result.plain_steady = measure(clip, camera.clean_nv21, steady, standard);
  }
  return result;
}

void print_header() {
  std::printf(
      "| clip | style | mode | Y ratio | C ratio | still | deep | flicker ‰ still · deep | "
      "still share Y · C | fidelity mean · worst · cut | first | ms/frame · cost |\n"
      "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---|---:|\n");
}

void print_row(const std::string& clip, const std::string& style, const char* mode,
               const Metrics& m, const Metrics* standard) {
  std::printf("| %s | %s | %s | %.2f", clip.c_str(), style.c_str(), mode, m.luma_ratio());
  if (standard) std::printf(" (%.2f×)", m.luma_ratio() / std::max(standard->luma_ratio(), 1e-9));
  std::printf(" | %.2f", m.chroma_ratio());
  if (standard)
    std::printf(" (%.2f×)", m.chroma_ratio() / std::max(standard->chroma_ratio(), 1e-9));
  const double blocks = static_cast<double>(std::max<int64_t>(m.blocks, 1));
  std::printf(" | %.0f %% | %.0f %% | %.1f · %.1f | %.3f · %.3f | ", 100.0 * m.still / blocks,
              100.0 * m.deep / blocks, m.still_permille(), m.deep_permille(), m.still_share_luma(),
              m.still_share_chroma());
  if (m.cut_worst >= 0)
    std::printf("%.2f · %.2f · %.2f", m.fidelity_mean, m.fidelity_worst, m.cut_worst);
  else
    std::printf("%.2f · %.2f · –", m.fidelity_mean, m.fidelity_worst);
  std::printf(" | %s | %.3f", m.first_exact ? "exact" : "differs", m.ms_per_frame);
  if (standard) std::printf(" · %+.1f %%", 100.0 * (m.ms_per_frame / standard->ms_per_frame - 1));
  std::printf(" |\n");
}

// The worst style of each column, for one mode; steady ratios relative to the default mode's.
struct Worst {
  double luma = 0, chroma = 0, still = 0, deep = 0, share_luma = 0, share_chroma = 0;
  double fidelity = 0, worst = 0, cut = -1, ms = 0, ms_standard = 0, chroma_fidelity = 0;
  bool exact = true;
  int64_t blocks = 0, still_blocks = 0, deep_blocks = 0;
  // The least mean fidelity with which the luma goal can be met: an output that changes by at
  // most 0.8 of the default output's change d from frame to frame stays, by the triangle
  // inequality, at least (1 - 0.8) d / 2 from it on average.
  double fidelity_floor = 0;
  double deep_floor = 0, share_floor = 0;  // Metrics of the default output
  bool dark = false;                       // the input's mean luma is below kDarkLuma
  double cost() const { return 100.0 * (ms / ms_standard - 1); }
};

Worst worst_of(const std::vector<StyleResult>& results, bool steady) {
  Worst w;
  for (const StyleResult& r : results) {
    const Metrics& m = steady ? r.steady : r.standard;
    w.luma =
        std::max(w.luma, m.luma_ratio() / (steady ? std::max(r.standard.luma_ratio(), 1e-9) : 1));
    w.chroma = std::max(
        w.chroma, m.chroma_ratio() / (steady ? std::max(r.standard.chroma_ratio(), 1e-9) : 1));
    w.still = std::max(w.still, m.still_permille());
    w.deep = std::max(w.deep, m.deep_permille());
    w.share_luma = std::max(w.share_luma, m.still_share_luma());
    w.share_chroma = std::max(w.share_chroma, m.still_share_chroma());
    w.fidelity = std::max(w.fidelity, m.fidelity_mean);
    w.worst = std::max(w.worst, m.fidelity_worst);
    w.chroma_fidelity = std::max(w.chroma_fidelity, m.chroma_fidelity);
    w.cut = std::max(w.cut, m.cut_worst);
    w.exact = w.exact && m.first_exact;
    w.ms += m.ms_per_frame;
    w.ms_standard += r.standard.ms_per_frame;
    w.fidelity_floor = std::max(w.fidelity_floor, 0.1 * r.standard.luma_change);
    w.deep_floor = std::max(w.deep_floor, r.standard.deep_floor);
    w.share_floor = std::max(w.share_floor, r.standard.share_floor);
    w.dark = r.standard.input_luma < kDarkLuma;
    w.blocks += m.blocks;
    w.still_blocks += m.still;
    w.deep_blocks += m.deep;
  }
  w.ms /= static_cast<double>(results.size());
  w.ms_standard /= static_cast<double>(results.size());
  return w;
}

void print_summary(const std::string& clip, const Worst& w, bool steady) {
  const double all = static_cast<double>(std::max<int64_t>(w.blocks, 1));
  std::printf(
      "| %s | worst | %s | %.3f%s | %.3f%s | %.0f %% | %.0f %% | %.1f · %.1f | %.3f · %.3f | ",
      clip.c_str(), steady ? "steady" : "default", w.luma, steady ? "×" : "", w.chroma,
      steady ? "×" : "", 100.0 * w.still_blocks / all, 100.0 * w.deep_blocks / all, w.still, w.deep,
      w.share_luma, w.share_chroma);
  if (w.cut >= 0)
    std::printf("%.2f · %.2f · %.2f", w.fidelity, w.worst, w.cut);
  else
    std::printf("%.2f · %.2f · –", w.fidelity, w.worst);
  std::printf(" | %s | %.3f", w.exact ? "exact" : "differs", w.ms);
  if (steady) std::printf(" · %+.1f %%", w.cost());
  std::printf(" |\n");
}

// The steady mode's worst styles against its goals, one line per clip: a cross marks a miss. The
// least mean fidelity that the luma goal, the deep-still goal and the still share of luma each
// allow (Worst::fidelity_floor, Metrics::deep_floor, share_floor) show where a goal and the
// fidelity goal cannot both be met.
void print_goals(const std::vector<std::pair<std::string, Worst>>& clips) {
  std::printf(
      "\n| clip | flicker ‰ deep (≤ 2) | block ‰ (≤ 2 if dark) | still share Y · C (≤ 0.05) | Y × "
      "(≤ 0.8) | C × (≤ 0.6) | fidelity mean · worst (≤ 4 · 10) | C fidelity | least mean with Y × "
      "· deep · "
      "share | first · cut (exact · ≤ 1) | cost (≤ 5 %%) |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|\n");
  const auto mark = [](bool met) { return met ? "" : " ✗"; };
  for (const auto& [name, w] : clips) {
    std::printf("| %s | %.1f%s | %.1f%s%s | %.3f · %.3f%s | %.3f%s | %.3f%s | %.2f · %.2f%s | ",
                name.c_str(), w.deep, mark(w.deep <= 2), w.still, w.dark ? " dark" : "",
                mark(!w.dark || w.still <= 2), w.share_luma, w.share_chroma,
                mark(w.share_luma <= 0.05 && w.share_chroma <= 0.05), w.luma, mark(w.luma <= 0.8),
                w.chroma, mark(w.chroma <= 0.6), w.fidelity, w.worst,
                mark(w.fidelity <= 4 && w.worst <= 10));
    std::printf("%.2f | %.2f · %.2f · %.2f | ", w.chroma_fidelity, w.fidelity_floor, w.deep_floor,
                w.share_floor);
    if (w.cut >= 0)
      std::printf("%s · %.2f%s", w.exact ? "exact" : "differs", w.cut, mark(w.exact && w.cut <= 1));
    else
      std::printf("%s · –%s", w.exact ? "exact" : "differs", mark(w.exact));
    std::printf(" | %+.1f %%%s |\n", w.cost(), mark(w.cost() <= 5));
  }
}

// The refined look's output change over the same mode's without it (--refine), one line per clip:
// luma and chroma, default and steady mode, over all styles together and the least and largest
// of a style; and the steady mode's luma and chroma change over the input's, without and with the
// refined look, where the steady mode holds so much that the ratio says little.
struct RefinedOverPlain {
  double all[4] = {0, 0, 0, 0};  // Y, C of the default mode, Y, C of the steady mode
  double least[4] = {1e30, 1e30, 1e30, 1e30};
  double largest[4] = {0, 0, 0, 0};
  double steady[2][2] = {{0, 0}, {0, 0}};  // Y, C without, with the refined look; all styles
};

RefinedOverPlain refined_over_plain(const std::vector<StyleResult>& results) {
  RefinedOverPlain r;
  double refined[4] = {0, 0, 0, 0}, plain[4] = {0, 0, 0, 0}, in[2] = {0, 0};
  for (const StyleResult& s : results) {
    const double a[4] = {s.standard.out_luma, s.standard.out_chroma, s.steady.out_luma,
                         s.steady.out_chroma};
    const double b[4] = {s.plain_standard.out_luma, s.plain_standard.out_chroma,
                         s.plain_steady.out_luma, s.plain_steady.out_chroma};
    for (int k = 0; k < 4; ++k) {
      refined[k] += a[k];
      plain[k] += b[k];
      const double ratio = a[k] / std::max(b[k], 1.0);
      r.least[k] = std::min(r.least[k], ratio);
      r.largest[k] = std::max(r.largest[k], ratio);
    }
    in[0] += s.standard.in_luma;
    in[1] += s.standard.in_chroma;
  }
  for (int k = 0; k < 4; ++k) r.all[k] = refined[k] / std::max(plain[k], 1.0);
  for (int k = 0; k < 2; ++k) {
    r.steady[k][0] = plain[2 + k] / std::max(in[k], 1.0);
    r.steady[k][1] = refined[2 + k] / std::max(in[k], 1.0);
  }
  return r;
}

void print_refined_over_plain(const std::vector<std::pair<std::string, RefinedOverPlain>>& clips) {
  std::printf(
      "\n| clip | default Y × | default C × | steady Y × | steady C × | steady Y ratio · refined | "
      "steady C ratio · refined |\n|---|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [name, r] : clips) {
    std::printf("| %s", name.c_str());
    for (int k = 0; k < 4; ++k) {
      std::printf(" | %.3f (%.3f … %.3f)", r.all[k], r.least[k], r.largest[k]);
    }
    std::printf(" | %.4f · %.4f | %.4f · %.4f |\n", r.steady[0][0], r.steady[0][1], r.steady[1][0],
                r.steady[1][1]);
  }
}

// The input frames as a Y4M file, for a look at a camera clip.
void save_y4m(const Clip& clip, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "sty_flicker: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fprintf(file, "YUV4MPEG2 W%d H%d F30:1 Ip A1:1 C420jpeg\n", clip.size.width,
               clip.size.height);
  for (const Frame& frame : clip.i420) {
    std::fprintf(file, "FRAME\n");
    std::fwrite(frame.data(), 1, frame.size(), file);
  }
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  bool detail = false;
  std::string save_dir;
  std::vector<int> styles;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--styles" && i + 1 < argc) {
      for (const char* p = argv[++i]; *p;) {
        styles.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else if (arg == "--detail") {
      detail = true;
    } else if (arg == "--refine") {
      refined_look = true;
    } else if (arg == "--save" && i + 1 < argc) {
      save_dir = argv[++i];
    } else if (arg == "--list") {
      for (const sty::bench::CameraClipInfo& c : sty::bench::camera_clips())
        std::printf("%s\t%s\n", c.name, c.character);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) usage();
  if (styles.empty())
    for (int s = 0; s < STY_STYLE_COUNT; ++s) styles.push_back(s);

  print_header();
  std::vector<std::pair<std::string, Worst>> goals;
  std::vector<std::pair<std::string, RefinedOverPlain>> refined;
  for (const std::string& path : paths) {
    const bool file = path.size() > 4 && path.compare(path.size() - 4, 4, ".y4m") == 0;
    sty::bench::CameraClip camera;
    if (file) {
      camera.clip = sty::bench::read_clip(path);
      camera.clean_nv21 = camera.clip.nv21;
    } else {
      camera = sty::bench::make_camera_clip(path, STY_BENCH_SAMPLES);
    }
    const Clip& clip = camera.clip;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!save_dir.empty()) save_y4m(clip, save_dir + "/" + (file ? name : name + ".y4m"));
    std::vector<StyleResult> results;
    for (int style : styles) {
      results.push_back(run_style(camera, style, repeat));
    }
    if (detail) {
      for (const StyleResult& r : results) {
        print_row(name, std::to_string(r.style), "default", r.standard, nullptr);
        print_row(name, std::to_string(r.style), "steady", r.steady, &r.standard);
      }
    } else {
      print_summary(name, worst_of(results, false), false);
      print_summary(name, worst_of(results, true), true);
    }
    goals.emplace_back(name, worst_of(results, true));
    if (refined_look) refined.emplace_back(name, refined_over_plain(results));
    std::fflush(stdout);
  }
  print_goals(goals);
  if (refined_look) print_refined_over_plain(refined);
  return 0;
}
