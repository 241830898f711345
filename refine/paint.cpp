// Guided painting at full size: each pixel between samples takes the label of the neighbouring
// sample closest to its input, luma softened by the tent, chroma nudged.
#include "refine/refine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sty::refine {

namespace {

// Columns the reference tent takes at a time.
constexpr int32_t kTentChunk = 512;

// The nudge over rows first ... last - 1 of a plane of V/U pairs, bytes bytes a row and h rows.
void nudge_rows(const uint8_t* src, uint8_t* dst, int32_t bytes, int32_t h, Band rows) {
  const NudgePairsRowFn nudge_pairs_row = refine_kernels().nudge_pairs_row;
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const uint8_t* around[5];
    for (int32_t k = 0; k < 5; ++k) {
      around[k] = src + static_cast<ptrdiff_t>(std::clamp(y + k - 2, 0, h - 1)) * bytes;
    }
    nudge_pairs_row(around, bytes, 0, bytes, dst + static_cast<ptrdiff_t>(y) * bytes);
  }
}

// Cells the reference painting takes from a row at a time.
constexpr int32_t kPaintChunk = 256;

// Cells of half rows first ... last - 1 of a frame of width x height of style: luma into
// state->painted, chroma into state->pairs. The colours of the samples come from the regions, or
// with held (the steady mode's painted half-size frame) from it: its luma per sample, its chroma
// per 2 x 2 block of samples, steadier than the samples' own.
void paint_rows(const RefineState& state, const StylizationModel* style, const uint32_t count,
                const YuvPlanes& in, const uint8_t* held, const uint8_t* calm, Band half_rows) {
  const PaintCellsFn paint_cells = refine_kernels().paint_cells;
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const int32_t width = style->width;
  const uint8_t* frame = held ? held : style->smallFrame;
  const uint8_t* frame_chroma = frame + static_cast<ptrdiff_t>(w) * h;
  PaintRow row{};
  row.w = w;
  row.colours = held ? nullptr : state.colours;
  row.means = state.means;
  row.count = count;
  row.uv_pixel_stride = in.uv_pixel_stride;
  for (int32_t j = half_rows.first; j < half_rows.last; ++j) {
    const int32_t rows[2] = {j, j + 1 < h ? j + 1 : j};
    for (int32_t r = 0; r < 2; ++r) {
      row.labels[r] = relaxed_labels(state) + static_cast<ptrdiff_t>(rows[r]) * w;
      row.frame_luma[r] = frame + static_cast<ptrdiff_t>(rows[r]) * w;
      row.frame_pairs[r] = frame_chroma + static_cast<ptrdiff_t>(rows[r] >> 1) * w;
      row.luma[r] = in.y_row(2 * j + r);
    }
    row.u = in.u_row(j);
    row.v = in.v_row(j);
    row.choices = state.choices + static_cast<ptrdiff_t>(j) * w;
    row.calm = held && calm ? calm + static_cast<ptrdiff_t>(j >> 1) * 2 * w : nullptr;
    uint8_t* top = state.painted + static_cast<ptrdiff_t>(2 * j) * width;
    paint_cells(row, 0, w, top, top + width, state.pairs + static_cast<ptrdiff_t>(j) * width);
  }
}

}  // namespace

void tent_rows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, Band rows) {
  const TentRowFn tent_row = refine_kernels().tent_row;
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const uint8_t* up = src + static_cast<ptrdiff_t>(y > 0 ? y - 1 : 0) * w;
    const uint8_t* mid = src + static_cast<ptrdiff_t>(y) * w;
    const uint8_t* down = src + static_cast<ptrdiff_t>(y < h - 1 ? y + 1 : h - 1) * w;
    tent_row(up, mid, down, w, 0, w, dst + static_cast<ptrdiff_t>(y) * w);
  }
}

void paint_cells_c(const PaintRow& row, int32_t begin, int32_t end, uint8_t* top, uint8_t* bottom,
                   uint8_t* pairs) {
  const int32_t w = row.w;
  const int32_t* labels = row.labels[0];
  const int32_t* next = row.labels[1];
  const uint32_t count = row.count;
  // The frame colour of sample i of sample row r (0: j, 1: j1).
  const auto frame_colour = [&](int32_t i, int32_t r) {
    const uint8_t* pair = row.frame_pairs[r] + (i & ~1);
    return static_cast<uint32_t>(row.frame_luma[r][i] | pair[0] << 8 | pair[1] << 16);
  };
  const auto colour_of = [&](int32_t i, int32_t r) {
    const uint32_t entry = mean_entry(row.labels[r][i], count);
    return row.colours && entry < count ? row.colours[entry] : frame_colour(i, r);
  };
  // Whether cell i takes the samples it took the frame before.
  const auto keeps = [&](int32_t i) { return row.calm && row.calm[2 * i] != 0; };
  const auto paint = [&](int32_t i, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    top[2 * i] = static_cast<uint8_t>(c0);
    top[2 * i + 1] = static_cast<uint8_t>(c1);
    bottom[2 * i] = static_cast<uint8_t>(c2);
    bottom[2 * i + 1] = static_cast<uint8_t>(c3);
    const auto mean_of = [&](int32_t shift) {
      const uint32_t sum =
          (c0 >> shift & 0xFF) + (c1 >> shift & 0xFF) + (c2 >> shift & 0xFF) + (c3 >> shift & 0xFF);
      return static_cast<uint8_t>((sum + 2) >> 2);
    };
    pairs[2 * i] = mean_of(8);
    pairs[2 * i + 1] = mean_of(16);
  };
  // A chunk of the row at a time: first which cells have one label, in a loop the compiler
  // vectorizes; then, without a branch per cell, every cell painted in the colour of its first
  // sample and those with more labels (or that keep choices of more samples) listed; then those
  // painted anew.
  int32_t mixed[kPaintChunk];
  uint8_t one_label[kPaintChunk];
  for (int32_t start = begin; start < end; start += kPaintChunk) {
    const int32_t stop = std::min(end, start + kPaintChunk);
    const int32_t paired_stop = std::min(stop, w - 1);  // cells with a next column
    for (int32_t i = start; i < paired_stop; ++i) {
      const int32_t label = labels[i];
      one_label[i - start] = (labels[i + 1] == label) & (next[i] == label) & (next[i + 1] == label);
    }
    for (int32_t i = std::max(start, paired_stop); i < stop; ++i) {
      one_label[i - start] = next[i] == labels[i];
    }
    int32_t n = 0;
    for (int32_t i = start; i < stop; ++i) {
      const bool anew = (one_label[i - start] == 0) | (keeps(i) & (row.choices[i] != 0));
      row.choices[i] = anew ? row.choices[i] : 0;
      one_label[i - start] = !anew;
    }
    for (int32_t i = start; i < stop; ++i) {
      const uint32_t entry = mean_entry(labels[i], count);
      const uint32_t region = row.colours ? row.colours[entry] : 0;
      const uint32_t c = row.colours && entry < count ? region : frame_colour(i, 0);
      const uint16_t luma = static_cast<uint16_t>((c & 0xFF) * 0x101);
      std::memcpy(top + 2 * i, &luma, 2);
      std::memcpy(bottom + 2 * i, &luma, 2);
      pairs[2 * i] = static_cast<uint8_t>(c >> 8);
      pairs[2 * i + 1] = static_cast<uint8_t>(c >> 16);
      mixed[n] = i;
      n += !one_label[i - start];
    }
    for (int32_t m = 0; m < n; ++m) {
      const int32_t i = mixed[m];
      const int32_t i1 = i + 1 < w ? i + 1 : i;
      const ptrdiff_t at = static_cast<ptrdiff_t>(i) * row.uv_pixel_stride;
      const int32_t v = row.v[at];
      const int32_t u = row.u[at];
      // The four samples' colours, and the means of their regions with the distance of the
      // pair's chroma to them, which the cell's pixels share.
      uint32_t colour[4];
      const uint8_t* mean[4];
      bool coloured[4];
      int32_t chroma_distance[4];
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t sample = k & 1 ? i1 : i;
        const uint32_t entry = mean_entry(row.labels[k >> 1][sample], count);
        colour[k] = colour_of(sample, k >> 1);
        coloured[k] = entry < count;
        mean[k] = row.means + 4 * entry;
        const int32_t dv = v - mean[k][1];
        const int32_t du = u - mean[k][2];
        chroma_distance[k] = dv * dv + du * du;
      }
      const auto distance = [&](int32_t k, int32_t luma) {
        const int32_t dy = luma - mean[k][0];
        return coloured[k] ? dy * dy + chroma_distance[k] : INT32_MAX;
      };
      // How much nearer than sample a another, b, must lie to be taken instead.
      const auto band = [&](int32_t a, int32_t b) {
        int32_t apart = 0;
        for (int32_t c = 0; c < 3; ++c) apart += std::abs(mean[a][c] - mean[b][c]);
        return 2 * kChoiceBand * apart;
      };
      // Pixels (2i, 2j), (2i + 1, 2j), (2i, 2j + 1), (2i + 1, 2j + 1): the samples they choose,
      // by selects.
      int32_t chosen[4] = {0, 0, 0, 0};
      const int32_t before = row.choices[i];
      const int32_t taken_before[4] = {0, before & 1, before & 2, before >> 2 & 3};
      if (keeps(i)) {
        for (int32_t k = 1; k < 4; ++k) chosen[k] = taken_before[k];
      } else {
        const int32_t luma[4] = {0, row.luma[0][2 * i + 1], row.luma[1][2 * i],
                                 row.luma[1][2 * i + 1]};
        chosen[1] = distance(1, luma[1]) < distance(0, luma[1]) ? 1 : 0;
        chosen[2] = distance(2, luma[2]) < distance(0, luma[2]) ? 2 : 0;
        int32_t closest = distance(0, luma[3]);
        for (int32_t k = 1; k < 4; ++k) {
          const int32_t d = distance(k, luma[3]);
          chosen[3] = d < closest ? k : chosen[3];
          closest = d < closest ? d : closest;
        }
        if (before & kChose) {
          for (int32_t k = 1; k < 4; ++k) {
            const int32_t b = taken_before[k];
            const int32_t nearer = distance(b, luma[k]) - distance(chosen[k], luma[k]);
            chosen[k] = nearer > band(b, chosen[k]) ? chosen[k] : b;
          }
        }
        row.choices[i] = static_cast<uint8_t>(chosen[1] | chosen[2] | chosen[3] << 2 | kChose);
      }
      paint(i, colour[chosen[0]], colour[chosen[1]], colour[chosen[2]], colour[chosen[3]]);
    }
  }
}

void tent_row_c(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
                int32_t begin, int32_t end, uint8_t* out) {
  // Each column's [1 2 1] is taken once, into a row of sums padded by the columns beside the
  // chunk, then the sums across: two loops the compiler vectorizes.
  uint16_t sums[kTentChunk + 2];
  const auto column = [=](int32_t x) {
    return static_cast<uint16_t>(up[x] + 2 * mid[x] + down[x]);
  };
  for (int32_t start = begin; start < end; start += kTentChunk) {
    const int32_t stop = std::min(end, start + kTentChunk);
    const int32_t n = stop - start;
    for (int32_t x = start; x < stop; ++x) sums[x - start + 1] = column(x);
    sums[0] = start > 0 ? column(start - 1) : sums[1];
    sums[n + 1] = stop < w ? column(stop) : sums[n];
    for (int32_t i = 0; i < n; ++i) {
      out[start + i] = static_cast<uint8_t>((sums[i] + 2 * sums[i + 1] + sums[i + 2] + 8) >> 4);
    }
  }
}

void nudge_pairs_row_c(const uint8_t* const rows[5], int32_t bytes, int32_t begin, int32_t end,
                       uint8_t* out) {
  // As the tent: each column's [1 4 6 4 1] once, into a row of sums padded by the two pairs on
  // either side of the chunk, then the sums across.
  uint16_t sums[kTentChunk + 8];
  const auto column = [=](int32_t x) {
    return static_cast<uint16_t>(rows[0][x] + 4 * rows[1][x] + 6 * rows[2][x] + 4 * rows[3][x] +
                                 rows[4][x]);
  };
  // Byte x of a pair past either end: the same byte of the end pair.
  const auto within = [=](int32_t x) {
    return x < 0 ? x & 1 : x < bytes ? x : bytes - 2 + (x & 1);
  };
  for (int32_t start = begin; start < end; start += kTentChunk) {
    const int32_t stop = std::min(end, start + kTentChunk);
    const int32_t n = stop - start;
    for (int32_t x = start; x < stop; ++x) sums[x - start + 4] = column(x);
    for (int32_t k = 0; k < 4; ++k) {
      sums[k] = column(within(start - 4 + k));
      sums[n + 4 + k] = column(within(stop + k));
    }
    for (int32_t i = 0; i < n; ++i) {
      const int32_t blend =
          (sums[i] + 4 * sums[i + 2] + 6 * sums[i + 4] + 4 * sums[i + 6] + sums[i + 8] + 128) >> 8;
      const int32_t own = rows[2][start + i];
      out[start + i] = static_cast<uint8_t>(std::min(std::max(blend, own - 1), own + 1));
    }
  }
}

void paint(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           const YuvPlanes& in, const uint8_t* held, const uint8_t* calm, bool afresh, uint8_t* out,
           Workers* workers, int32_t parts) {
  const int32_t count = std::max(seg->regionCount, 0);
  if (afresh) {
    std::memset(state->choices, 0,
                static_cast<size_t>(style->smallWidth) * static_cast<size_t>(style->smallHeight));
  }
  for_each_part(workers, parts, [&](int32_t p) {
    paint_rows(*state, style, static_cast<uint32_t>(count), in, held, calm,
               band_of(style->smallHeight, parts, p));
  });
  uint8_t* chroma = out + static_cast<ptrdiff_t>(style->width) * style->height;
  for_each_part(workers, parts, [&](int32_t p) {
    tent_rows(state->painted, out, style->width, style->height, band_of(style->height, parts, p));
    nudge_rows(state->pairs, chroma, style->width, style->smallHeight,
               band_of(style->smallHeight, parts, p));
  });
}

}  // namespace sty::refine
