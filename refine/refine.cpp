// The refined look: its state, its kernel table and the measures of the regions.
#include "refine/refine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/kernel_table.h"

namespace sty::refine {

namespace {

// Label L with a colour: 1 ... count.
inline bool has_colour(int32_t label, int32_t count) {
  return static_cast<uint32_t>(label) - 1 < static_cast<uint32_t>(count);
}

// Entries of a band's table of the sums of the regions it met last; a power of 2.
constexpr int32_t kPendingRegions = 256;

// Rows first ... last - 1 of the labels relax ended in the frame before, renumbered as this
// frame's: the label memory carried labels 1 ... prevRegionCount under their old numbers, and the
// segmentation gave each that kept a pixel its new number in reindexTable (0 for the others).
// A first frame carried nothing.
void renumber_previous(RefineState* state, const StylizationModel* style,
                       const SegmentationModel* seg, Band rows) {
  const ptrdiff_t first = static_cast<ptrdiff_t>(rows.first) * style->smallWidth;
  const ptrdiff_t last = static_cast<ptrdiff_t>(rows.last) * style->smallWidth;
  int32_t* previous = state->previous;
  if (style->frameCount == 0) {
    std::fill(previous + first, previous + last, 0);
    return;
  }
  const int32_t* ended = relaxed_labels(*state);
  const auto carried = static_cast<uint32_t>(std::max(style->prevRegionCount, 0));
  // Labels come in runs: each run's number looked up once.
  int32_t label = 0;
  int32_t renumbered = 0;
  for (ptrdiff_t i = first; i < last; ++i) {
    if (ended[i] != label) {
      label = ended[i];
      const uint32_t entry = static_cast<uint32_t>(label) - 1;
      renumbered = entry < carried ? seg->reindexTable[label] : 0;
    }
    previous[i] = renumbered;
  }
}

}  // namespace

void init_refine_kernels(RefineKernels* k, uint32_t cpu_flags) {
  k->relax_row = relax_row_c;
  k->paint_cells = paint_cells_c;
  k->tent_row = tent_row_c;
  k->nudge_pairs_row = nudge_pairs_row_c;
  k->outline_bits_row = outline_bits_row_c;
#if STY_HAVE_AVX2
  if (cpu_flags & kCpuAvx2) init_refine_kernels_avx2(k);
#endif
  (void)cpu_flags;
}

const RefineKernels& refine_kernels() {
  return KernelTable<RefineKernels, init_refine_kernels>::get();
}

bool create(RefineState* state, int32_t width, int32_t height) {
  *state = {};
  const int64_t n = static_cast<int64_t>(width) * height;
  const int64_t half = static_cast<int64_t>(width >> 1) * (height >> 1);
  state->labels[0] = static_cast<int32_t*>(alloc_array(half, sizeof(int32_t)));
  state->labels[1] = static_cast<int32_t*>(alloc_array(half, sizeof(int32_t)));
  state->previous = static_cast<int32_t*>(alloc_array(half, sizeof(int32_t)));
  state->smooth = static_cast<uint8_t*>(alloc_array(half, 1));
  // Zeroed, so that the first entry reads as a colour before any frame has been measured; one
  // entry more than a frame can have regions.
  state->means = static_cast<uint8_t*>(alloc_zeroed_array(half + 1, 4));
  state->colours = static_cast<uint32_t*>(alloc_array(half + 1, sizeof(uint32_t)));
  state->sums = static_cast<uint64_t*>(alloc_zeroed_array(half, 2 * sizeof(uint64_t)));
  state->painted = static_cast<uint8_t*>(alloc_array(n, 1));
  state->pairs = static_cast<uint8_t*>(alloc_array(n / 2, 1));
  const int64_t outline_plane_words = static_cast<int64_t>(outline_words(width)) * height;
  state->outlines = static_cast<uint64_t*>(alloc_array(outline_plane_words, sizeof(uint64_t)));
  state->dropped =
      static_cast<uint64_t*>(alloc_zeroed_array(outline_plane_words, sizeof(uint64_t)));
  state->choices = static_cast<uint8_t*>(alloc_zeroed_array(half, 1));
  // The border is never decided, so it never moves.
  bool held = state->labels[0] && state->labels[1] && state->previous && state->smooth &&
              state->means && state->colours && state->sums && state->painted && state->pairs &&
              state->outlines && state->dropped && state->choices;
  for (uint8_t*& moved : state->moved) {
    moved = static_cast<uint8_t*>(alloc_zeroed_array(half, 1));
    held = held && moved;
  }
  if (held) {
    return true;
  }
  release(state);
  return false;
}

void release(RefineState* state) {
  std::free(state->labels[0]);
  std::free(state->labels[1]);
  std::free(state->previous);
  std::free(state->smooth);
  std::free(state->means);
  std::free(state->colours);
  std::free(state->sums);
  std::free(state->painted);
  std::free(state->pairs);
  std::free(state->outlines);
  std::free(state->dropped);
  std::free(state->choices);
  for (uint8_t* moved : state->moved) std::free(moved);
  *state = {};
}

void measure_regions(RefineState* state, const StylizationModel* style,
                     const SegmentationModel* seg, Workers* workers, int32_t parts) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const int32_t count = seg->regionCount;
  // The entry of every label without a region, never movable.
  std::memset(state->means + 4 * static_cast<ptrdiff_t>(std::max(count, 0)), 0, 4);
  uint64_t* sums = state->sums;  // all zero between frames
  // Bands of rows add into the same sums, atomically when several may run at once; sums of
  // integers come out the same in any order. Each band smooths its rows first, while they are
  // read anyway, and renumbers the labels of the frame before.
  const uint8_t* chroma = style->smallFrame + static_cast<ptrdiff_t>(w) * h;
  for_each_part(workers, parts, [&](int32_t p) {
    const Band rows = band_of(h, parts, p);
    tent_rows(style->smallFrame, state->smooth, w, h, rows);
    renumber_previous(state, style, seg, rows);
    if (count <= 0) return;
    // With several bands at once, a band adds into its own table of the sums of the regions it
    // met last, one entry a label modulo its size, and into the shared sums only when a label
    // takes another's entry and at its end: a region that goes on down the rows adds once a
    // band rather than once a run, each time an atomic add.
    struct Pending {
      int32_t label;  // 0: none
      uint64_t y_and_pixels, v_and_u;
    };
    Pending pending[kPendingRegions];
    for (Pending& entry : pending) entry.label = 0;
    const auto add_shared = [&](const Pending& entry) {
      uint64_t* sum = sums + 2 * (entry.label - 1);
      __atomic_fetch_add(&sum[0], entry.y_and_pixels, __ATOMIC_RELAXED);
      __atomic_fetch_add(&sum[1], entry.v_and_u, __ATOMIC_RELAXED);
    };
    for (int32_t y = rows.first; y < rows.last; ++y) {
      const int32_t* labels = seg->labels + static_cast<ptrdiff_t>(y) * w;
      const uint8_t* luma = style->smallFrame + static_cast<ptrdiff_t>(y) * w;
      const uint8_t* pairs = chroma + static_cast<ptrdiff_t>(y >> 1) * w;
      // Run by run of one label, summed in registers: adding into the region's sums pixel by
      // pixel would wait on the store of the pixel before. A run is summed as it is found, so
      // that only its end goes against the branch predictor.
      for (int32_t x = 0, end = 0; x < w; x = end) {
        const int32_t label = labels[x];
        uint32_t y_sum = 0;
        uint32_t v_sum = 0;
        uint32_t u_sum = 0;
        do {
          y_sum += luma[end];
          v_sum += pairs[end & ~1];
          u_sum += pairs[end | 1];
          ++end;
        } while (end < w && labels[end] == label);
        if (!has_colour(label, count)) continue;
        const uint64_t y_and_pixels = y_sum | static_cast<uint64_t>(end - x) << 32;
        const uint64_t v_and_u = v_sum | static_cast<uint64_t>(u_sum) << 32;
        if (parts > 1) {
          Pending& entry = pending[label & (kPendingRegions - 1)];
          if (entry.label == label) {
            entry.y_and_pixels += y_and_pixels;
            entry.v_and_u += v_and_u;
          } else {
            if (entry.label != 0) add_shared(entry);
            entry = {label, y_and_pixels, v_and_u};
          }
        } else {
          uint64_t* sum = sums + 2 * (label - 1);
          sum[0] += y_and_pixels;
          sum[1] += v_and_u;
        }
      }
    }
    for (const Pending& entry : pending) {
      if (entry.label != 0) add_shared(entry);
    }
  });
}

void finish_regions_part(RefineState* state, const SegmentationModel* seg, bool pack_colours,
                         int32_t part, int32_t parts) {
  const int32_t count = std::max(seg->regionCount, 0);
  const Band regions = band_of(count, parts, part);
  // Every sum stays below 2^32, so that the low halves never carry into the high ones: at most
  // 255 per pixel of a reduced frame of at most 2^23 pixels.
  for (int32_t r = regions.first; r < regions.last; ++r) {
    uint64_t* sum = state->sums + 2 * r;
    const uint32_t totals[3] = {static_cast<uint32_t>(sum[0]), static_cast<uint32_t>(sum[1]),
                                static_cast<uint32_t>(sum[1] >> 32)};
    const uint32_t pixels = std::max(static_cast<uint32_t>(sum[0] >> 32), 1u);
    sum[0] = sum[1] = 0;  // ready for the next frame
    for (int32_t k = 0; k < 3; ++k) {
      state->means[4 * r + k] = static_cast<uint8_t>((totals[k] + pixels / 2) / pixels);
    }
    state->means[4 * r + 3] = seg->regionSizes[r] >= kSmallRegion ? kMovable : 0;
  }
  if (!pack_colours) return;
  for (int32_t r = regions.first; r < regions.last; ++r) {
    const uint8_t* yvu = seg->regionColor + 3 * r;
    state->colours[r] = static_cast<uint32_t>(yvu[0] | yvu[1] << 8 | yvu[2] << 16);
  }
  if (part == parts - 1) state->colours[count] = 0;
}

}  // namespace sty::refine
