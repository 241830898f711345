// Runs of equal labels with the sums of three bytes of their pixels: the row kernel that finds
// them, and the records that a band of rows keeps of them on a worker for the caller to add up in
// band order (integer sums are the same in any order).
#ifndef STY_SEGMENT_LABEL_RUNS_H_
#define STY_SEGMENT_LABEL_RUNS_H_

#include <cstdint>

#include "segment/bands.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// Records the runs of equal labels among labels[0 ... count - 1], label 0 included, in order: run
// r as heads[2r] = its label, heads[2r + 1] = its pixel count and sums[3r + c] = the sum of
// bytes[3k + c] over its pixels k (at most 255 * count, within 32 bits). Returns the number of
// runs, at most count; nothing is written past them.
using RecordRunsRowFn = int32_t (*)(const int32_t* labels, const uint8_t* bytes, int32_t count,
                                    uint32_t* heads, int32_t* sums);

// Writes run r of a row kernel's records: its label, its pixel count and its three byte sums.
inline void store_run(uint32_t* heads, int32_t* sums, int32_t r, int32_t label, int32_t pixels,
                      uint32_t s0, uint32_t s1, uint32_t s2) {
  heads[2 * r] = static_cast<uint32_t>(label);
  heads[2 * r + 1] = static_cast<uint32_t>(pixels);
  sums[3 * r] = static_cast<int32_t>(s0);
  sums[3 * r + 1] = static_cast<int32_t>(s1);
  sums[3 * r + 2] = static_cast<int32_t>(s2);
}

struct LabelRunKernels {
  RecordRunsRowFn record_runs_row;
};

int32_t record_runs_row_c(const int32_t* labels, const uint8_t* bytes, int32_t count,
                          uint32_t* heads, int32_t* sums);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_label_run_kernels(LabelRunKernels* k, uint32_t cpu_flags);
#if STY_HAVE_AVX2
void init_label_run_kernels_avx2(LabelRunKernels* k);
#endif
#if STY_HAVE_NEON
void init_label_run_kernels_neon(LabelRunKernels* k);
#endif

// The table the library uses, filled once for cpu_flags() (base/kernel_table.h).
const LabelRunKernels& label_run_kernels();

// Whether one thread had better record runs than scan the labels summing as it goes: with the NEON
// kernel it does (in about half the instructions). The reference walks the same pixels as the scan
// and then the runs once more; the AVX2 kernel, a quarter faster than the reference on a frame's
// runs, still leaves one thread 2 % slower than its scan, so on x86 only bands record.
inline bool recording_runs_pays() {
  return STY_HAVE_NEON && label_run_kernels().record_runs_row != record_runs_row_c;
}

// The runs of one band, in raster order. The planes that no step needs at that moment hold them:
// the label and pixel count of each run in pairs over seg->integral, its three byte sums in triples
// over seg->bestDistance, both from the band's first pixel on, so bands never share a word. A band
// of p pixels has room for p / 3 runs; once it has no room for the runs a row may have, it stops
// recording at `resume`, and the caller scans pixels resume ... end - 1 itself.
struct BandRuns {
  uint32_t* heads;
  int32_t* sums;
  int64_t capacity;
  int64_t count;
  int64_t resume;  // first pixel not recorded: end unless the band ran out of room
  int64_t end;     // one past the band's last pixel
};

// An empty record for pixels first_pixel ... end_pixel - 1 of seg.
BandRuns band_runs(SegmentationModel* seg, int64_t first_pixel, int64_t end_pixel);

// Records the runs of pixels i ... end - 1 (a row or less), label 0 included, summing
// bytes[3 * i + k] over each; a run ends at end. Pixels i ... end - 1 must follow what the band has
// recorded so far. False, with runs->resume at i, when the band has no room left for end - i runs:
// nothing more may be recorded then.
bool record_runs(const int32_t* labels, const uint8_t* bytes, int64_t i, int64_t end,
                 BandRuns* runs);

// Calls apply(label, count, sums) for every run a band recorded, in order. The list is read
// through locals: the records that apply writes may alias it for all the compiler knows.
template <typename Apply>
void apply_runs(const BandRuns& runs, const Apply& apply) {
  const uint32_t* heads = runs.heads;
  const int32_t* sums = runs.sums;
  const int64_t count = runs.count;
  for (int64_t r = 0; r < count; ++r) {
    apply(static_cast<int32_t>(heads[2 * r]), static_cast<int32_t>(heads[2 * r + 1]), sums + 3 * r);
  }
}

// The runs of the labels carried over from the previous frame and of their Lab bytes, recorded in
// bands of rows by the pass that carries them: band p holds rows band_of(height, bands, p).
struct CarriedRuns {
  int32_t bands;
  BandRuns band[kMaxBands];
};

}  // namespace sty::segment

#endif  // STY_SEGMENT_LABEL_RUNS_H_
