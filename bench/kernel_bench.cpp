// Every kernel of every table timed beside its reference, per instruction set this machine has:
// names like EdgeKernels.smooth_row/avx2/640, the width in pixels (or pairs, or labels) of a row.
// Items per second are those of every row a call covers; the reference's row is the line to
// compare against.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "color/rgb_i420.h"
#include "color/yuv_lab.h"
#include "edges/darken.h"
#include "kernels/kernel_check.h"
#include "regions/label_memory.h"
#include "resample/chroma_layout.h"
#include "resample/enlarge.h"
#include "resample/reduce.h"
#include "segment/ball_fill.h"
#include "segment/frame_load.h"
#include "segment/label_runs.h"
#include "steady/hold.h"

namespace {

using sty::check::Fill;

// Inputs and outputs big enough for any kernel's row of up to kMaxWidth, made once. Bytes are
// random; labels and the ball mask are mostly 0 with scattered 1s, as in real frames, so that the
// label kernels take both branches.
constexpr int32_t kMaxWidth = 1920;
// Counts elements, not bytes, since the int32_t and uint32_t vectors take it as their length too:
// 4 * 1920 + 64 = 7744. A row of 4-byte pixels at the widest registered width, 1280, needs 5120,
// so it fits with room to spare.
constexpr size_t kBytes = 4 * kMaxWidth + 64;

// One set of buffers serves every benchmark. Each input has its own seed, 1 to 6, so two rows
// handed to one kernel differ, while every instruction set meets the same data as the reference.
struct Rows {
  std::vector<uint8_t> a = sty::check::values<uint8_t>(kBytes, Fill::kRandom, 1);
  std::vector<uint8_t> b = sty::check::values<uint8_t>(kBytes, Fill::kRandom, 2);
  std::vector<uint8_t> c = sty::check::values<uint8_t>(kBytes, Fill::kRandom, 3);
  std::vector<uint8_t> sparse = sty::check::values<uint8_t>(kBytes, Fill::kSparse, 4);
  std::vector<uint8_t> out = std::vector<uint8_t>(kBytes);
  std::vector<uint8_t> out2 = std::vector<uint8_t>(kBytes);
  // The seed scan relies on this row staying zero to the end. Being const, it only yields const
  // pointers, so a registration that tried to use it as an output would not compile.
  const std::vector<uint8_t> clear = std::vector<uint8_t>(kBytes);  // never written
  std::vector<int32_t> labels = sty::check::values<int32_t>(kBytes, Fill::kSparse, 5);
  std::vector<int32_t> labels_out = std::vector<int32_t>(kBytes);
  std::vector<uint32_t> sums = sty::check::values<uint32_t>(kBytes, Fill::kRandom, 6);
  std::vector<uint32_t> sums_out = std::vector<uint32_t>(kBytes);
};

// Built on the first call, which comes when the first benchmark runs and not at registration.
// Outputs are not reset afterwards, so a kernel may find in them what an earlier benchmark or
// iteration left.
Rows& rows() {
  static Rows r;
  return r;
}

// A plain function pointer, so that Fn can be deduced from the argument. Template deduction does
// not convert a lambda by itself, hence the unary plus before each captureless lambda below; a
// lambda with captures could not be passed at all.
template <typename Fn>
using Run = void (*)(Fn kernel, int32_t width, Rows& r);

// Registers table.kernel, the kernel pick takes from a filled table, for the reference and for each
// instruction set of this machine that has its own, at each width; a call covers rows_a_call rows.
template <typename Table, typename Pick, typename Fn>
void add_picked(const char* table, void (*init)(Table*, uint32_t), Pick pick, const char* kernel,
                Run<Fn> run, int32_t rows_a_call = 1) {
  // The reference goes first, under flag 0, and is listed whatever the CPU is.
  std::vector<sty::check::Isa> variants{{"c", 0}};
  for (const sty::check::Isa& isa : sty::check::built_isas()) {
    // An instruction set that is built in but absent from this CPU is left out, as calling its
    // kernels would fault on an illegal instruction.
    if (sty::check::cpu_has(isa)) variants.push_back(isa);
  }
  const Fn reference = pick(sty::check::table_for(init, 0));
  for (const sty::check::Isa& isa : variants) {
    const Fn fn = pick(sty::check::table_for(init, isa.flag));
    // A table filled for an instruction set without its own version of this kernel holds the
    // reference pointer again, and timing it would only repeat the "c" line under another name.
    // The flag test spares the "c" variant itself, which equals the reference by construction.
    if (isa.flag != 0 && fn == reference) continue;
    // These must stay within kMaxWidth: several kernels take a second row kMaxWidth elements into
    // the same buffer, and a wider row would run into it.
    for (const int32_t width : {176, 640, 1280}) {
      const std::string name =
          std::string(table) + "." + kernel + "/" + isa.name + "/" + std::to_string(width);
      // Everything is captured by value because the body runs long after this function has
      // returned and its locals are gone.
      benchmark::RegisterBenchmark(
          name.c_str(), [fn, width, run, rows_a_call](benchmark::State& state) {
            // Fetched ahead of the timed loop, so that filling the buffers on first use is not
            // counted in any kernel's time.
            Rows& r = rows();
            for (auto _ : state) {
              run(fn, width, r);
              // Makes the compiler treat the output rows as read by someone, so the stores of a
              // call cannot be dropped or merged with those of the next.
              benchmark::ClobberMemory();
            }
            // For example, a two-row kernel at width 640 counts 1280 items an iteration, which
            // keeps its rate per pixel comparable with that of a one-row kernel.
            state.SetItemsProcessed(state.iterations() * width * rows_a_call);
          });
    }
  }
}

// The short form for a kernel that is a plain member of its table: the member pointer becomes the
// pick function, and rows_a_call keeps its default of 1. Kernels held in an array by format need
// add_picked, since a member pointer cannot name an array element.
template <typename Table, typename Fn>
void add(const char* table, void (*init)(Table*, uint32_t), Fn Table::*slot, const char* kernel,
         Run<Fn> run) {
  add_picked(
      table, init, [slot](const Table& t) { return t.*slot; }, kernel, run);
}

// The RGB <-> I420 kernels of one format: two rows a call towards I420; a 4-byte format's alpha
// kept in rows of its own and taken back from them, as the RGB entry does.
template <int32_t kFormat>
void add_rgb_i420(const char* format) {
  using sty::color::RgbI420Kernels;
  // The name is a temporary string that lives until this whole call ends. That is long enough,
  // because add_picked copies it into the full benchmark names before returning.
  add_picked(
      "RgbI420Kernels", sty::color::init_rgb_i420_kernels,
      [](const RgbI420Kernels& t) { return t.to_i420[kFormat]; },
      (std::string("to_i420_") + format).c_str(),
      +[](sty::color::RgbToI420RowsFn f, int32_t w, Rows& r) {
        // The format is a template argument and not a capture, which lets this lambda still
        // convert to a function pointer.
        const bool alpha = sty::color::kPackedFormats[kFormat].a >= 0;
        // Six output rows share two buffers, at offsets 0, 1920 and 3840 in each; at width 1280
        // the last ends by 5120, inside the 7744 bytes. A format without alpha passes null for the
        // two alpha rows.
        f(r.a.data(), r.b.data(), r.out.data(), r.out2.data(), r.out.data() + kMaxWidth,
          r.out2.data() + kMaxWidth, alpha ? r.out.data() + 2 * kMaxWidth : nullptr,
          alpha ? r.out2.data() + 2 * kMaxWidth : nullptr, w);
      },
      2);
  add_picked(
      "RgbI420Kernels", sty::color::init_rgb_i420_kernels,
      [](const RgbI420Kernels& t) { return t.to_rgb[kFormat]; },
      (std::string("to_rgb_") + format).c_str(),
      +[](sty::color::I420ToRgbRowFn f, int32_t w, Rows& r) {
        const bool alpha = sty::color::kPackedFormats[kFormat].a >= 0;
        // The alpha row comes from the sparse bytes, or is null for a format that has none.
        f(r.a.data(), r.b.data(), r.c.data(), r.out.data(), alpha ? r.sparse.data() : nullptr, w);
      });
}

// Only registers; no kernel runs until main starts the benchmarks. Each lambda maps the shared
// buffers onto one kernel's parameters, and a result that is returned goes through DoNotOptimize,
// or the compiler could discard it.
void register_all() {
  using namespace sty;
  add(
      "YuvLabKernels", color::init_yuv_lab_kernels, &color::YuvLabKernels::nv21_to_color_lab_row,
      "nv21_to_color_lab_row", +[](color::Nv21ToColorLabRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.out.data(), r.out2.data(), w);
      });

  // A 4-byte and a 3-byte format, those of the RGB entry's benchmark.
  add_rgb_i420<color::kRgba>("rgba");
  add_rgb_i420<color::kRgb24>("rgb24");

  add(
      "EdgeKernels", edges::init_edge_kernels, &edges::EdgeKernels::smooth_row, "smooth_row",
      +[](edges::SmoothRowFn f, int32_t w, Rows& r) { f(r.a.data(), r.out.data(), w); });
  add(
      "EdgeKernels", edges::init_edge_kernels, &edges::EdgeKernels::smooth_columns,
      "smooth_columns", +[](edges::SmoothColumnsFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.out.data(), r.b.data(), w);
      });
  add(
      "EdgeKernels", edges::init_edge_kernels, &edges::EdgeKernels::strength_row, "strength_row",
      +[](edges::StrengthRowFn f, int32_t w, Rows& r) {
        benchmark::DoNotOptimize(f(r.a.data(), r.b.data(), r.c.data(), r.out.data(), w));
      });
  add(
      "EdgeKernels", edges::init_edge_kernels, &edges::EdgeKernels::darken_row, "darken_row",
      +[](edges::DarkenRowFn f, int32_t w, Rows& r) {
        f(r.out.data(), r.a.data(), r.b.data(), 255, w);
      });

  add(
      "LabelMemoryKernels", regions::init_label_memory_kernels,
      &regions::LabelMemoryKernels::carry_labels_row, "carry_labels_row",
      +[](regions::CarryLabelsRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.labels.data(), r.labels_out.data(), w);
      });
  add(
      "LabelMemoryKernels", regions::init_label_memory_kernels,
      &regions::LabelMemoryKernels::carry_or_clear_labels_row, "carry_or_clear_labels_row",
      +[](regions::CarryOrClearLabelsRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.labels.data(), r.labels_out.data(), w);
      });

  add(
      "ReduceKernels", resample::init_reduce_kernels, &resample::ReduceKernels::shrink_row,
      "shrink_row",
      +[](resample::ShrinkRowFn f, int32_t w, Rows& r) { f(r.a.data(), r.out.data(), w); });
  add(
      "ReduceKernels", resample::init_reduce_kernels, &resample::ReduceKernels::shrink_pairs_row,
      "shrink_pairs_row",
      +[](resample::ShrinkPairsRowFn f, int32_t w, Rows& r) { f(r.a.data(), r.out.data(), w); });
  add(
      "EnlargeKernels", resample::init_enlarge_kernels, &resample::EnlargeKernels::enlarge_row,
      "enlarge_row",
      +[](resample::EnlargeRowFn f, int32_t w, Rows& r) { f(r.a.data(), r.out.data(), w); });
  add(
      "EnlargeKernels", resample::init_enlarge_kernels,
      &resample::EnlargeKernels::enlarge_pairs_row, "enlarge_pairs_row",
      +[](resample::EnlargePairsRowFn f, int32_t w, Rows& r) { f(r.a.data(), r.out.data(), w); });
  add(
      "EnlargeKernels", resample::init_enlarge_kernels, &resample::EnlargeKernels::half_blend_row,
      "half_blend_row", +[](resample::HalfBlendRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.out.data(), w);
      });
  // The width counts pairs here, so a call at 1280 fills 2560 bytes of the output.
  add(
      "ChromaLayoutKernels", resample::init_chroma_layout_kernels,
      &resample::ChromaLayoutKernels::interleave, "interleave",
      +[](resample::InterleaveRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.out.data(), w);
      });
  add(
      "ChromaLayoutKernels", resample::init_chroma_layout_kernels,
      &resample::ChromaLayoutKernels::deinterleave, "deinterleave",
      +[](resample::DeinterleaveRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.out.data(), r.out2.data(), w);
      });

  add(
      "FrameLoadKernels", segment::init_frame_load_kernels,
      &segment::FrameLoadKernels::edge_mask_row, "edge_mask_row",
      +[](segment::EdgeMaskRowFn f, int32_t w, Rows& r) {
        f(r.a.data(), r.b.data(), r.c.data(), r.out.data(), w, 10);
      });
  add(
      "BallFillKernels", segment::init_ball_fill_kernels, &segment::BallFillKernels::block_mask_row,
      "block_mask_row", +[](segment::BlockMaskRowFn f, int32_t w, Rows& r) {
        // Two label rows from one vector: at width 1280 they cover elements 1 to 1280 and 1920 to
        // 3199, so they do not overlap. Starting at 1 also keeps the element before the first row
        // inside the vector.
        f(r.a.data(), r.labels.data() + 1, r.labels.data() + kMaxWidth, r.out.data(), w);
      });
  add(
      "BallFillKernels", segment::init_ball_fill_kernels, &segment::BallFillKernels::integral_row,
      "integral_row", +[](segment::IntegralRowFn f, int32_t w, Rows& r) {
        f(r.sparse.data(), r.sums.data(), r.sums_out.data(), w);
      });
  add(
      "BallFillKernels", segment::init_ball_fill_kernels,
      &segment::BallFillKernels::clear_windows_row, "clear_windows_row",
      +[](segment::ClearWindowsRowFn f, int32_t w, Rows& r) {
        f(r.sums.data(), r.sums.data() + kMaxWidth, r.out.data(), w, 8);
      });
  // The row is both input and output and is not refilled, so each call starts from the result of
  // the one before.
  add(
      "BallFillKernels", segment::init_ball_fill_kernels, &segment::BallFillKernels::or_ahead_row,
      "or_ahead_row", +[](segment::OrAheadRowFn f, int32_t w, Rows& r) { f(r.out.data(), w, 4); });
  add(
      "BallFillKernels", segment::init_ball_fill_kernels, &segment::BallFillKernels::or_row,
      "or_row", +[](segment::OrRowFn f, int32_t w, Rows& r) { f(r.out.data(), r.a.data(), w); });
  // A row without a seed: the scan runs to its end, as it does over most rows of a frame.
  add(
      "BallFillKernels", segment::init_ball_fill_kernels, &segment::BallFillKernels::find_seed,
      "find_seed", +[](segment::FindSeedFn f, int32_t w, Rows& r) {
        benchmark::DoNotOptimize(f(r.clear.data(), r.labels.data(), w));
      });

  add(
      "LabelRunKernels", segment::init_label_run_kernels,
      &segment::LabelRunKernels::record_runs_row, "record_runs_row",
      +[](segment::RecordRunsRowFn f, int32_t w, Rows& r) {
        // Both outputs hold 7744 elements, so even a separate run for every pixel of a 1280 row
        // would fit.
        benchmark::DoNotOptimize(
            f(r.labels.data(), r.a.data(), w, r.sums_out.data(), r.labels_out.data()));
      });

  add(
      "SteadyKernels", steady::init_steady_kernels, &steady::SteadyKernels::moved_in_row,
      "moved_in_row", +[](steady::MovedInRowFn f, int32_t w, Rows& r) {
        benchmark::DoNotOptimize(f(r.a.data(), r.b.data(), w, 8));
      });
  // Three rows of each block row, one after the other in each buffer; the blocks mostly move.
  add(
      "SteadyKernels", steady::init_steady_kernels, &steady::SteadyKernels::hold_block_row,
      "hold_block_row", +[](steady::HoldBlockRowFn f, int32_t w, Rows& r) {
        // The rows are packed w apart, not kMaxWidth: at 1280 they start at 0, 1280 and 2560 and
        // end at 3840, well inside each buffer.
        const auto rows = [w](std::vector<uint8_t>& v) {
          return steady::BlockRow{{v.data(), v.data() + w, v.data() + 2 * w}};
        };
        f(rows(r.a), rows(r.b), rows(r.c), rows(r.out), r.out2.data(), w,
          steady::HoldLimits{24, 6, 36, 24, 24, 64});
      });
  add(
      "SteadyKernels", steady::init_steady_kernels, &steady::SteadyKernels::hold_strengths,
      "hold_strengths", +[](steady::HoldStrengthsFn f, int32_t w, Rows& r) {
        benchmark::DoNotOptimize(f(r.a.data(), r.out.data(), r.b.data(), w, 2, false));
      });
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first because it takes the library's own flags, such as the name filter, out of the
  // command line. Registration must then precede the run, which sees only what is registered by
  // that time.
  benchmark::Initialize(&argc, argv);
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
