// The refined look: region boundaries relaxed towards the picture at half size, labels carried to
// full size by the input itself, and every full-size pixel painted from its own label, luma
// softened across boundaries and chroma from each 2 x 2 block's four pixels, nudged towards its
// neighbourhood. Outlines lose their specks. Every step is integer arithmetic decided from the
// state before it, so bands of rows give the same bytes in any order and on any number of threads.
#ifndef STY_REFINE_REFINE_H_
#define STY_REFINE_REFINE_H_

#include <cstddef>
#include <cstdint>

#include "base/planes.h"
#include "base/workers.h"
#include "stylizeTamro/types.h"

namespace sty::refine {

// Penalty of a candidate label per 3 x 3 neighbour of another label, against squared YUV distances.
constexpr int32_t kNeighbourPenalty = 200;
// Penalty of every candidate label but the one the pixel ended in the frame before: a boundary
// stays where it was unless the picture moves it by more than its noise.
constexpr int32_t kChangePenalty = 400;
// Regions of fewer pixels keep their shape: the relaxation neither moves nor grows them.
constexpr int32_t kSmallRegion = 16;
// Outline blobs of at most this many 8-connected pixels are specks, and are not drawn.
constexpr int32_t kLargestSpeck = 12;
// An outline pixel is one whose curve weight darkens it to this or less, in 1/256.
constexpr int32_t kOutlineWeight = 192;

// A pixel between samples keeps the sample it took the frame before unless the closest one lies
// nearer by more than about this many levels past the midpoint between the two regions' means: in
// squared distances, 2 * kChoiceBand * their means' L1 distance.
constexpr int32_t kChoiceBand = 8;

// Marks a cell of RefineState::choices whose pixels chose among its samples.
constexpr uint8_t kChose = 0x10;

// Byte 3 of a region's entry in RefineState::means: 0xFF when the relaxation may move pixels into
// or out of the region, 0 when it keeps its shape.
constexpr uint8_t kMovable = 0xFF;

// The entry of label in a means table of count regions and one entry more: L - 1 for the labels
// 1 ... count, the last (never movable) for every other label.
inline uint32_t mean_entry(int32_t label, uint32_t count) {
  const uint32_t entry = static_cast<uint32_t>(label) - 1;
  return entry < count ? entry : count;
}

// What a half sweep of the relaxation reads around one half-size row y (0 < y < h - 1).
struct RelaxRow {
  const int32_t* labels[3];  // rows y - 1, y, y + 1 of the labels it decides from
  const uint8_t* luma;       // row y of the smoothed half-size luma
  const int32_t* previous;   // row y of the labels of the frame before (RefineState::previous)
  const uint8_t* pairs;      // the V/U pairs under row y
  const uint8_t* means;      // (Y, V, U, movable) per region, by mean_entry
  uint32_t count;            // regions
  // From the second sweep on, rows y - 1 and y + 1 of where the diagonal neighbours recorded their
  // last change, and rows y - 1, y, y + 1 of where the others did; null in the first sweep.
  const uint8_t* diagonal_moved[2];
  const uint8_t* beside_moved[3];
};

// Decides the pixels x of [begin, end) with x & 1 == parity, 1 <= begin, end < w (the row's width):
// a pixel on a boundary whose label is movable takes, of itself and the labels around it, the one
// of least score: the squared distance from its colour to the region's mean plus kNeighbourPenalty
// for each of its 8 neighbours of another label, plus kChangePenalty unless it is previous[x]; its
// own label on a tie, else the first met in the order up-left, up, up-right, left, right,
// down-left, down, down-right. From the second sweep on, a pixel none of whose neighbours moved
// since it was last decided keeps its label (so would a new decision). For every x of [begin, end),
// out[x] gets the label decided, or labels[1][x] for the pixels not decided, and moved[x] 1 where a
// decided pixel changed, 0 elsewhere. Reads label and change columns begin - 1 ... end.
using RelaxRowFn = void (*)(const RelaxRow& row, int32_t begin, int32_t end, int32_t parity,
                            int32_t* out, uint8_t* moved);

// What the painting reads for one row j of cells (2 x 2 full-size pixels, one per half-size
// sample) of a w x h half-size frame; j1 is j + 1, or j on the last row.
struct PaintRow {
  int32_t w;                      // cells of the row, one per sample; even
  const int32_t* labels[2];       // relaxed labels of sample rows j and j1
  const uint8_t* frame_luma[2];   // rows j and j1 of the half-size frame the colours come from
  const uint8_t* frame_pairs[2];  // its V/U pairs under rows j and j1
  const uint32_t* colours;  // by mean_entry: region colour Y | V << 8 | U << 16; null when every
                            // sample takes its frame colour (the steady mode's held frame)
  const uint8_t* means;     // by mean_entry: (Y, V, U, movable)
  uint32_t count;           // regions
  const uint8_t* luma[2];   // full-size input rows 2j and 2j + 1
  const uint8_t* u;         // input chroma of row j, uv_pixel_stride bytes apart
  const uint8_t* v;
  int32_t uv_pixel_stride;  // 1 or 2
  // The samples each cell's pixels took the frame before, as RefineState::choices keeps them.
  uint8_t* choices;
  // Unless null: the steady mode's calm bytes of the row of blocks, nonzero at column 2i where
  // cell i lies in a calm block.
  const uint8_t* calm;
};

// Paints cells [begin, end) of the row: luma into top and bottom (2 bytes a cell), V/U pairs into
// pairs. A sample's colour is its region's, from colours, or its frame colour where its label has
// no region or colours is null. The pixel at a cell's sample takes it; each other pixel takes, of
// the samples (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1) next to it (those past the last
// column being the last one again), the one whose region's mean lies closest to the pixel's input
// colour (its luma, the cell's chroma), the first on a tie and when none has a region; but where
// choices[i] has kChose, the one it took the frame before unless that one is farther by more than
// kChoiceBand allows. A cell of a calm block takes the samples that choices holds for it (a cell
// of one label whose choices are not 0 is painted as one of more labels). The pair is the rounded
// mean of the four pixels' V and U. choices[i] gets the samples cell i took, with kChose, or 0
// for a cell of one label that did not take its choices.
using PaintCellsFn = void (*)(const PaintRow& row, int32_t begin, int32_t end, uint8_t* top,
                              uint8_t* bottom, uint8_t* pairs);

// [1 2 1] x [1 2 1] / 16, rounded, over columns [begin, end) of a row of width w between the rows
// up and down, the columns past either end being the end ones again.
using TentRowFn = void (*)(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
                           int32_t begin, int32_t end, uint8_t* out);

// Row y of a plane of V/U pairs, bytes bytes a row (pairs interleaved), from rows[0] ... rows[4]
// (rows y - 2 ... y + 2, those past the plane's ends being the end ones again): each byte of
// columns [begin, end) of rows[2] moved by at most one level towards its [1 4 6 4 1] x [1 4 6 4 1]
// / 256 blend, rounded, V with V and U with U, the pairs past either end being the end ones again.
// A boundary pixel that changes its label with the noise changes its cell's chroma by a quarter of
// the step; the nudge lets such changes in nearby cells partly cancel, and is too small to draw a
// boundary of its own.
using NudgePairsRowFn = void (*)(const uint8_t* const rows[5], int32_t bytes, int32_t begin,
                                 int32_t end, uint8_t* out);

// The outline pixels of a row of width strengths where every strength from weakest (0 ... 255)
// on draws one, as bits: bit x of bits[x / 64] set where strength[x] >= weakest, the bits past the
// row's end 0.
using OutlineBitsRowFn = void (*)(const uint8_t* strength, int32_t width, int32_t weakest,
                                  uint64_t* bits);

struct RefineKernels {
  RelaxRowFn relax_row;
  PaintCellsFn paint_cells;
  TentRowFn tent_row;
  NudgePairsRowFn nudge_pairs_row;
  OutlineBitsRowFn outline_bits_row;
};

void relax_row_c(const RelaxRow& row, int32_t begin, int32_t end, int32_t parity, int32_t* out,
                 uint8_t* moved);
void paint_cells_c(const PaintRow& row, int32_t begin, int32_t end, uint8_t* top, uint8_t* bottom,
                   uint8_t* pairs);
void tent_row_c(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
                int32_t begin, int32_t end, uint8_t* out);
void nudge_pairs_row_c(const uint8_t* const rows[5], int32_t bytes, int32_t begin, int32_t end,
                       uint8_t* out);
void outline_bits_row_c(const uint8_t* strength, int32_t width, int32_t weakest, uint64_t* bits);

// The tent over rows first ... last - 1 of a w x h plane, the border repeated.
void tent_rows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, Band rows);

// The reference kernels, then the init of every instruction set that cpu_flags allows (0:
// reference only); each set's init lives in its own file.
void init_refine_kernels(RefineKernels* k, uint32_t cpu_flags);
#if STY_HAVE_AVX2
void init_refine_kernels_avx2(RefineKernels* k);
#endif

// The table the refined look uses, filled once for cpu_flags() (base/kernel_table.h).
const RefineKernels& refine_kernels();

// Words of outline bits in a row of width pixels.
inline int32_t outline_words(int32_t width) { return (width + 63) / 64; }

struct RefineState {
  int32_t* labels[2];  // half-size labels the relaxation alternates between; it ends in labels[1]
  uint8_t* smooth;     // half-size luma under a 3 x 3 tent
  uint8_t* means;      // by mean_entry: mean (Y, V, U) of the reduced input under the label, and
                       // whether it is movable (kMovable or 0)
  uint32_t* colours;   // by mean_entry: the regions' colours packed, for the painting
  uint64_t* sums;      // entry L - 1: sums of Y | count << 32, V | U << 32; zero between frames
  uint8_t* painted;    // full-size luma painted from the labels, before the tent
  uint8_t* pairs;      // full-size V/U pairs painted from the labels, before the nudge
  uint64_t* outlines;  // full-size: phase 0's outline pixels, a bit a column, a word per 64
  uint64_t* dropped;   // full-size, as outlines: the specks phase 1 found; 0 between frames
  // Half-size: the samples the pixels of each cell took, chosen[1] in bit 0, chosen[2] in bit 1
  // and chosen[3] in bits 2 and 3, and kChose (0 for a cell of one label).
  uint8_t* choices;
  // Half-size: the labels the relaxation ended in the frame before, in this frame's numbering; 0
  // where that region was not carried over, and everywhere on a frame that carried nothing.
  int32_t* previous;
  // Half-size: 1 where half sweep h of the relaxation changed a label, in moved[h % 3] (the last
  // half sweep's record, which nothing reads, takes the first's place).
  uint8_t* moved[3];
};

// Allocates the buffers for frames of width x height (the StylizationModel's sizes); false, with
// nothing held, when memory could not be had.
bool create(RefineState* state, int32_t width, int32_t height);
// Releases the buffers; a state never created, or already released, is fine.
void release(RefineState* state);

// The sums of the input colour under every region of the segmentation, before colour transfer,
// the smoothed half-size luma that relax weighs the pixels by, and the labels relax ended in the
// frame before renumbered as the label memory carried them (seg->reindexTable, style's previous
// region count).
void measure_regions(RefineState* state, const StylizationModel* style,
                     const SegmentationModel* seg, Workers* workers, int32_t parts);

// Part p of parts of the regions, after measure_regions and colour transfer, in any order or at
// once: each region's mean colour from its sums and whether relax may move it, and with
// pack_colours the regions' colours packed, as paint reads them without held, with the entry of
// the labels without a region.
void finish_regions_part(RefineState* state, const SegmentationModel* seg, bool pack_colours,
                         int32_t part, int32_t parts);

// Two checkerboard sweeps over the boundary pixels of seg's labels into relaxed_labels, after
// finish_regions_part: each pixel may take a label of its 3 x 3 neighbourhood, the one whose mean
// lies closest to its smoothed colour, plus a penalty per neighbour of another label and one for
// leaving the label it had the frame before; the frame border then copies the pixels inside it,
// as the segmentation does. seg's labels are not changed.
void relax(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           Workers* workers, int32_t parts);
inline int32_t* relaxed_labels(const RefineState& state) { return state.labels[1]; }

// Paints the full-size NV21 frame out (width x height of style) from the relaxed labels: each pixel
// between samples takes the neighbouring sample whose region mean lies closer to the input pixel;
// luma is the tent-filtered colour of each pixel's region, chroma the rounded mean of a block's
// four pixels, nudged as nudge_pairs_row does. With held (the steady mode's painted half-size
// frame) the colours of the chosen samples come from it instead of from the regions' colours
// (which finish_regions_part packs for a frame without held): its luma per sample, its chroma per
// 2 x 2 block of samples; and unless calm is null, the cells whose block of samples the steady
// mode found calm keep the samples they chose the frame before. calm is the steady mode's: a byte
// per full-size column for each row of 2 x 2 blocks of samples, nonzero over a calm block.
// Elsewhere a pixel keeps the sample it took the frame before while the input leaves it near
// enough (kChoiceBand), unless afresh (the first frame, and with the steady mode one after a
// scene cut or a change of style; calm null then).
void paint(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           const YuvPlanes& in, const uint8_t* held, const uint8_t* calm, bool afresh, uint8_t* out,
           Workers* workers, int32_t parts);

// The specks of the width x height plane strength: the 8-connected blobs of at most kLargestSpeck
// outline pixels, outline pixels being those whose weight (for the frame's strongest edge) is at
// most kOutlineWeight. Phase 0 finds the outline pixels, phase 1 the specks among them, phase 2
// zeroes their strengths; within a phase, part p of parts takes its band of rows, and the parts
// may run in any order or at once (a blob is judged alike from every band it touches).
constexpr int32_t kSpeckPhases = 3;
void drop_specks_part(RefineState* state, uint8_t* strength, const uint8_t weight[256],
                      int32_t width, int32_t height, int32_t phase, int32_t part, int32_t parts);

// Phase 2 for row y alone, strength being the row: the pipeline drops each row's specks as it
// darkens the row.
void drop_specks_row(RefineState* state, uint8_t* strength, int32_t width, int32_t y);

}  // namespace sty::refine

#endif  // STY_REFINE_REFINE_H_
