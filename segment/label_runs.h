// Runs of equal labels that a band of rows records on a worker, with the sums of three bytes of
// their pixels, for the caller to add up in band order: integer sums are the same in any order.
#ifndef STY_SEGMENT_LABEL_RUNS_H_
#define STY_SEGMENT_LABEL_RUNS_H_

#include <cstdint>

#include "segment/bands.h"
#include "stylizeTamro/types.h"

namespace sty::segment {

// The runs of one band, in raster order. The planes that no step needs at that moment hold them:
// the label and pixel count of each run in pairs over seg->integral, its three byte sums in triples
// over seg->bestDistance, both from the band's first pixel on, so bands never share a word. A band
// of p pixels has room for p / 3 runs; one with more stops recording at `resume`, and the caller
// scans pixels resume ... end - 1 itself.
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

// Records the runs of labels other than 0 among pixels i ... end - 1, summing bytes[3 * i + k] over
// each; a run ends at end, so rows may be recorded one at a time. Pixels i ... end - 1 must follow
// what the band has recorded so far. False, with runs->resume at the first pixel of the run it had
// no room for, when the room ran out: nothing more may be recorded then.
bool record_runs(const int32_t* labels, const uint8_t* bytes, int64_t i, int64_t end,
                 BandRuns* runs);

// Calls apply(label, count, sums) for every run a band recorded, in order.
template <typename Apply>
void apply_runs(const BandRuns& runs, const Apply& apply) {
  for (int64_t r = 0; r < runs.count; ++r) {
    apply(static_cast<int32_t>(runs.heads[2 * r]), static_cast<int32_t>(runs.heads[2 * r + 1]),
          runs.sums + 3 * r);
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
