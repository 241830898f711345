// The relaxation: two checkerboard sweeps over the boundary pixels of the half-size labels.
#include "refine/refine.h"

#include <algorithm>
#include <cstring>

namespace sty::refine {

namespace {

// Colour of one pixel as (Y, V, U).
struct Yvu {
  int32_t y, v, u;
};

int32_t squared_distance(const Yvu& a, const uint8_t* mean) {
  const int32_t dy = a.y - mean[0];
  const int32_t dv = a.v - mean[1];
  const int32_t du = a.u - mean[2];
  return dy * dy + dv * dv + du * du;
}

// Rows a band needs at least for the relaxation's four half sweeps to run down it together: the
// rows left around its two seams, three on either side of each, lie apart, with a row between
// that both read.
constexpr int32_t kRelaxBandRows = 7;

// Pixels of one colour the reference relaxation takes from a row at a time.
constexpr int32_t kRelaxChunk = 256;

// Half sweep half (0 ... 3) of the pixels of checkerboard colour half & 1, each decided from src
// alone, into dst; every other pixel is copied.
void relax_rows(const RefineState& state, const StylizationModel* style, const int32_t* src,
                int32_t* dst, uint32_t count, int32_t half, Band rows) {
  const RelaxRowFn relax_row = refine_kernels().relax_row;
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  uint8_t* moved = state.moved[half % 3];
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(y) * w;
    if (y == 0 || y == h - 1 || w < 3) {
      std::memcpy(dst + at, src + at, static_cast<size_t>(w) * sizeof(int32_t));
      continue;
    }
    dst[at] = src[at];
    dst[at + w - 1] = src[at + w - 1];
    RelaxRow row{};
    row.labels[0] = src + at - w;
    row.labels[1] = src + at;
    row.labels[2] = src + at + w;
    row.luma = state.smooth + at;
    row.previous = state.previous + at;
    row.pairs =
        style->smallFrame + static_cast<ptrdiff_t>(w) * h + static_cast<ptrdiff_t>(y >> 1) * w;
    row.means = state.means;
    row.count = count;
    if (half >= 2) {
      // A pixel's diagonal neighbours, of its colour, were last decided two half sweeps before,
      // the others in the one just before.
      const uint8_t* diagonal = state.moved[half - 2] + at;
      const uint8_t* beside = state.moved[half - 1] + at;
      row.diagonal_moved[0] = diagonal - w;
      row.diagonal_moved[1] = diagonal + w;
      row.beside_moved[0] = beside - w;
      row.beside_moved[1] = beside;
      row.beside_moved[2] = beside + w;
    }
    relax_row(row, 1, w - 1, (y + half) & 1, dst + at, moved + at);
  }
}

}  // namespace

void relax_row_c(const RelaxRow& row, int32_t begin, int32_t end, int32_t parity, int32_t* out,
                 uint8_t* moved) {
  const int32_t* up = row.labels[0];
  const int32_t* mid = row.labels[1];
  const int32_t* down = row.labels[2];
  const auto entry_of = [&](int32_t label) { return row.means + 4 * mean_entry(label, row.count); };
  if (end <= begin) return;
  std::memcpy(out + begin, mid + begin, static_cast<size_t>(end - begin) * sizeof(int32_t));
  std::memset(moved + begin, 0, static_cast<size_t>(end - begin));
  // A chunk of the row at a time: first whether each pixel lies on a boundary, for every
  // pixel of the chunk in a loop the compiler vectorizes, and from the second sweep on whether
  // a neighbour changed; then the pixels of the colour to weigh listed without a branch each;
  // then each of those weighed.
  int32_t weigh[kRelaxChunk];
  uint8_t near[2 * kRelaxChunk];
  for (int32_t start = begin + ((begin ^ parity) & 1); start < end; start += 2 * kRelaxChunk) {
    const int32_t stop = std::min(end, start + 2 * kRelaxChunk);
    for (int32_t x = start; x < stop; ++x) {
      const int32_t l = mid[x];
      const int32_t differ = (up[x - 1] ^ l) | (up[x] ^ l) | (up[x + 1] ^ l) | (mid[x - 1] ^ l) |
                             (mid[x + 1] ^ l) | (down[x - 1] ^ l) | (down[x] ^ l) |
                             (down[x + 1] ^ l);
      near[x - start] = differ != 0;
    }
    if (row.diagonal_moved[0]) {
      const uint8_t* const* d = row.diagonal_moved;
      const uint8_t* const* b = row.beside_moved;
      for (int32_t x = start; x < stop; x += 2) {
        const int32_t changed = d[0][x - 1] | d[0][x + 1] | d[1][x - 1] | d[1][x + 1] | b[0][x] |
                                b[1][x - 1] | b[1][x + 1] | b[2][x];
        near[x - start] &= changed != 0;
      }
    }
    int32_t n = 0;
    for (int32_t x = start; x < stop; x += 2) {
      weigh[n] = x;
      n += near[x - start];
    }
    for (int32_t k = 0; k < n; ++k) {
      const int32_t x = weigh[k];
      const int32_t label = mid[x];
      const uint8_t* own = entry_of(label);
      if (own[3] != kMovable) continue;
      const int32_t around[8] = {up[x - 1],  up[x],       up[x + 1], mid[x - 1],
                                 mid[x + 1], down[x - 1], down[x],   down[x + 1]};
      // Most boundary pixels see one other label: counted without a branch per neighbour, and
      // weighed without the lists below. The first other label is picked by selects, not by
      // an index into around, whose load would wait for the stores that filled it.
      int32_t own_count = 0;
      int32_t other = label;
      for (int32_t j = 7; j >= 0; --j) {
        own_count += around[j] == label;
        other = around[j] != label ? around[j] : other;
      }
      int32_t other_count = 0;
      for (int32_t j = 0; j < 8; ++j) other_count += around[j] == other;
      const int32_t pair = x & ~1;
      const Yvu colour{row.luma[x], row.pairs[pair], row.pairs[pair + 1]};
      const int32_t before = row.previous[x];
      const auto score_of = [&](int32_t candidate, const uint8_t* mean, int32_t same) {
        return squared_distance(colour, mean) + kNeighbourPenalty * (8 - same) +
               (candidate != before ? kChangePenalty : 0);
      };
      int32_t best = label;
      int32_t best_score = score_of(label, own, own_count);
      if (own_count + other_count == 8) {
        const uint8_t* mean = entry_of(other);
        if (mean[3] == kMovable && score_of(other, mean, other_count) < best_score) best = other;
      } else {
        // The other labels around, each once in the order first met, with how many of the 8
        // neighbours carry it.
        int32_t candidates[8];
        int32_t same[8] = {0};
        int32_t found = 0;
        for (const int32_t l : around) {
          if (l == label) continue;
          int32_t c = 0;
          while (c < found && candidates[c] != l) ++c;
          if (c == found) candidates[found++] = l;
          ++same[c];
        }
        for (int32_t c = 0; c < found; ++c) {
          const uint8_t* mean = entry_of(candidates[c]);
          if (mean[3] != kMovable) continue;
          const int32_t score = score_of(candidates[c], mean, same[c]);
          if (score < best_score) {
            best = candidates[c];
            best_score = score;
          }
        }
      }
      out[x] = best;
      moved[x] = best != label;
    }
  }
}

void relax(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           Workers* workers, int32_t parts) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const uint32_t count = static_cast<uint32_t>(std::max(seg->regionCount, 0));
  // Sources and destinations of the four half sweeps: seg -> 0 -> 1 -> 0 -> 1.
  const int32_t* sources[4] = {seg->labels, state->labels[0], state->labels[1], state->labels[0]};
  const auto sweep = [&](int32_t half, Band rows) {
    relax_rows(*state, style, sources[half], state->labels[half & 1], count, half, rows);
  };
  if (h < kRelaxBandRows * parts) {
    for (int32_t half = 0; half < 4; ++half) {
      for_each_part(workers, parts, [&](int32_t p) { sweep(half, band_of(h, parts, p)); });
    }
  } else {
    // A row of a half sweep needs the rows around it of the half sweep before. Each band runs
    // the four down its rows together, half sweep k k rows behind the first, as far as its own
    // rows of the half sweep before reach; the rows left around the seams between bands follow.
    // Each row of each half sweep is decided once, from the same labels as one half sweep after
    // another would; a half sweep's rows overwrite those two half sweeps before only once the
    // half sweep between has read them, and stay in cache while they are read.
    for_each_part(workers, parts, [&](int32_t p) {
      const Band rows = band_of(h, parts, p);
      const int32_t above = p > 0 ? 1 : 0;  // rows lost to the seam above, a half sweep
      const int32_t below = p + 1 < parts ? 1 : 0;
      for (int32_t y = rows.first; y < rows.last + 3; ++y) {
        for (int32_t half = 0; half < 4; ++half) {
          const int32_t row = y - half;
          if (row >= rows.first + above * half && row < rows.last - below * half) {
            sweep(half, {row, row + 1});
          }
        }
      }
    });
    for_each_part(workers, parts - 1, [&](int32_t p) {
      const int32_t seam = band_of(h, parts, p + 1).first;
      for (int32_t half = 1; half < 4; ++half) sweep(half, {seam - half, seam + half});
    });
  }
  // The border takes the labels just inside it, columns first, then rows.
  int32_t* labels = relaxed_labels(*state);
  if (w < 3 || h < 3) return;
  for (int32_t y = 0; y < h; ++y) {
    int32_t* row = labels + static_cast<ptrdiff_t>(y) * w;
    row[0] = row[1];
    row[w - 1] = row[w - 2];
  }
  std::memcpy(labels, labels + w, static_cast<size_t>(w) * sizeof(int32_t));
  std::memcpy(labels + static_cast<ptrdiff_t>(h - 1) * w,
              labels + static_cast<ptrdiff_t>(h - 2) * w, static_cast<size_t>(w) * sizeof(int32_t));
}

}  // namespace sty::refine
