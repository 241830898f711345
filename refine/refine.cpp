// The refined look: relaxation of the half-size labels, guided painting at full size, speck search.
#include "refine/refine.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/kernel_table.h"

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

// Label L with a colour: 1 ... count.
inline bool has_colour(int32_t label, int32_t count) {
  return static_cast<uint32_t>(label) - 1 < static_cast<uint32_t>(count);
}

// Columns the reference tent takes at a time.
constexpr int32_t kTentChunk = 512;

// The tent over rows first ... last - 1 of a w x h plane, the border repeated.
void tent_rows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, Band rows) {
  const TentRowFn tent_row = refine_kernels().tent_row;
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const uint8_t* up = src + static_cast<ptrdiff_t>(y > 0 ? y - 1 : 0) * w;
    const uint8_t* mid = src + static_cast<ptrdiff_t>(y) * w;
    const uint8_t* down = src + static_cast<ptrdiff_t>(y < h - 1 ? y + 1 : h - 1) * w;
    tent_row(up, mid, down, w, 0, w, dst + static_cast<ptrdiff_t>(y) * w);
  }
}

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

// Entries of a band's table of the sums of the regions it met last; a power of 2.
constexpr int32_t kPendingRegions = 256;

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
    row.choices = held ? state.choices + static_cast<ptrdiff_t>(j) * w : nullptr;
    row.calm = held && calm ? calm + static_cast<ptrdiff_t>(j >> 1) * 2 * w : nullptr;
    uint8_t* top = state.painted + static_cast<ptrdiff_t>(2 * j) * width;
    paint_cells(row, 0, w, top, top + width, state.pairs + static_cast<ptrdiff_t>(j) * width);
  }
}

// Speck marks.
constexpr uint8_t kUnknown = 0;
constexpr uint8_t kKept = 1;     // in a blob too large to be a speck
constexpr uint8_t kDropped = 2;  // in a speck

// Words of outline bits in a row of width pixels.
inline int32_t outline_words(int32_t width) { return (width + 63) / 64; }

// The outline pixels of rows first ... last - 1 of the width-wide plane strength as bits, a word
// for 64 columns, bit x of word q standing for column 64q + x; bits past the row's end are 0.
void find_outlines(const uint8_t* strength, const uint8_t weight[256], int32_t width, Band rows,
                   uint64_t* bits) {
  const int32_t words = outline_words(width);
  bool outline_of[256];
  int32_t weakest = 256;  // the weakest strength of an outline pixel
  for (int32_t i = 255; i >= 0; --i) {
    outline_of[i] = weight[i] <= kOutlineWeight;
    if (outline_of[i]) weakest = i;
  }
  if (weakest > 255) {  // no strength draws an outline
    std::memset(bits, 0, static_cast<size_t>(rows.last - rows.first) * words * sizeof(uint64_t));
    return;
  }
  const auto outline = [&](ptrdiff_t i) { return outline_of[strength[i]]; };
  // Eight strengths at a time, where the weakest outline strength allows: a byte b >= 128 sets
  // its top bit itself, and b + 128 - weakest reaches 128 exactly when b >= weakest without
  // carrying into the next byte. Where every strength from the weakest on draws an outline, those
  // top bits are the outline pixels, gathered into the low byte by one multiplication (bit 7 of
  // byte k lands in bit k of the top byte).
  const bool by_words = weakest >= 1 && weakest <= 128;
  bool from_weakest_on = by_words;
  for (int32_t i = weakest; i < 256; ++i) from_weakest_on &= outline_of[i];
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t lift = kOnes * static_cast<uint64_t>(128 - weakest);
  const auto top_bits = [&](ptrdiff_t i) {
    uint64_t word;
    std::memcpy(&word, strength + i, sizeof word);
    return ((word + lift) | word) & (kOnes * 0x80);
  };
  const auto bits_of = [](uint64_t top) { return ((top >> 7) * 0x0102040810204080ull) >> 56; };
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(y) * width;
    for (int32_t q = 0; q < words; ++q) {
      const int32_t x0 = 64 * q;
      const int32_t columns = std::min(64, width - x0);
      uint64_t outlines = 0;
      // Where the top bits are the outline pixels, all 64 without a branch per word.
      const bool whole = from_weakest_on && columns == 64;
      if (whole) {
        for (int32_t i = 0; i < 64; i += 8) outlines |= bits_of(top_bits(row + x0 + i)) << i;
      }
      for (int32_t i = whole ? 64 : 0; i < columns; i += 8) {
        const int32_t end = std::min(i + 8, columns);
        if (by_words && end - i == 8) {
          const uint64_t top = top_bits(row + x0 + i);
          if (top == 0) continue;
          if (from_weakest_on) {
            outlines |= bits_of(top) << i;
            continue;
          }
        }
        for (int32_t j = i; j < end; ++j) {
          outlines |= static_cast<uint64_t>(outline(row + x0 + j)) << j;
        }
      }
      bits[static_cast<ptrdiff_t>(y - rows.first) * words + q] = outlines;
    }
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
      const auto score_of = [&](const uint8_t* mean, int32_t same) {
        return squared_distance(colour, mean) + kNeighbourPenalty * (8 - same);
      };
      int32_t best = label;
      int32_t best_score = score_of(own, own_count);
      if (own_count + other_count == 8) {
        const uint8_t* mean = entry_of(other);
        if (mean[3] == kMovable && score_of(mean, other_count) < best_score) best = other;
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
          const int32_t score = score_of(mean, same[c]);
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
    if (row.choices) {
      for (int32_t i = start; i < stop; ++i) {
        const bool anew = (one_label[i - start] == 0) | (keeps(i) & (row.choices[i] != 0));
        row.choices[i] = anew ? row.choices[i] : 0;
        one_label[i - start] = !anew;
      }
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
      // Pixels (2i, 2j), (2i + 1, 2j), (2i, 2j + 1), (2i + 1, 2j + 1): the samples they choose,
      // by selects.
      int32_t chosen[4] = {0, 0, 0, 0};
      if (keeps(i)) {
        chosen[1] = row.choices[i] & 1;
        chosen[2] = row.choices[i] & 2;
        chosen[3] = row.choices[i] >> 2;
      } else {
        const int32_t right = row.luma[0][2 * i + 1];
        chosen[1] = distance(1, right) < distance(0, right) ? 1 : 0;
        const int32_t below = row.luma[1][2 * i];
        chosen[2] = distance(2, below) < distance(0, below) ? 2 : 0;
        const int32_t diagonal = row.luma[1][2 * i + 1];
        int32_t closest = distance(0, diagonal);
        for (int32_t k = 1; k < 4; ++k) {
          const int32_t d = distance(k, diagonal);
          chosen[3] = d < closest ? k : chosen[3];
          closest = d < closest ? d : closest;
        }
        if (row.choices) {
          row.choices[i] = static_cast<uint8_t>(chosen[1] | chosen[2] | chosen[3] << 2);
        }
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

void init_refine_kernels(RefineKernels* k, uint32_t cpu_flags) {
  k->relax_row = relax_row_c;
  k->paint_cells = paint_cells_c;
  k->tent_row = tent_row_c;
  k->nudge_pairs_row = nudge_pairs_row_c;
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
  state->smooth = static_cast<uint8_t*>(alloc_array(half, 1));
  // Zeroed, so that the first entry reads as a colour before any frame has been measured; one
  // entry more than a frame can have regions.
  state->means = static_cast<uint8_t*>(alloc_zeroed_array(half + 1, 4));
  state->colours = static_cast<uint32_t*>(alloc_array(half + 1, sizeof(uint32_t)));
  state->sums = static_cast<uint64_t*>(alloc_zeroed_array(half, 2 * sizeof(uint64_t)));
  state->painted = static_cast<uint8_t*>(alloc_array(n, 1));
  state->pairs = static_cast<uint8_t*>(alloc_array(n / 2, 1));
  state->speck = static_cast<uint8_t*>(alloc_zeroed_array(n, 1));
  state->outlines = static_cast<uint64_t*>(
      alloc_array(static_cast<int64_t>(outline_words(width)) * height, sizeof(uint64_t)));
  state->choices = static_cast<uint8_t*>(alloc_zeroed_array(half, 1));
  // The border is never decided, so it never moves.
  bool held = state->labels[0] && state->labels[1] && state->smooth && state->means &&
              state->colours && state->sums && state->painted && state->pairs && state->speck &&
              state->outlines && state->choices;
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
  std::free(state->smooth);
  std::free(state->means);
  std::free(state->colours);
  std::free(state->sums);
  std::free(state->painted);
  std::free(state->pairs);
  std::free(state->speck);
  std::free(state->outlines);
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
  // read anyway.
  const uint8_t* chroma = style->smallFrame + static_cast<ptrdiff_t>(w) * h;
  for_each_part(workers, parts, [&](int32_t p) {
    const Band rows = band_of(h, parts, p);
    tent_rows(style->smallFrame, state->smooth, w, h, rows);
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
  if (count <= 0) return;
  // Every sum stays below 2^32, so that the low halves never carry into the high ones: at most
  // 255 per pixel of a reduced frame of at most 2^23 pixels.
  for_each_part(workers, parts, [&](int32_t p) {
    const Band regions = band_of(count, parts, p);
    for (int32_t r = regions.first; r < regions.last; ++r) {
      uint64_t* sum = sums + 2 * r;
      const uint32_t totals[3] = {static_cast<uint32_t>(sum[0]), static_cast<uint32_t>(sum[1]),
                                  static_cast<uint32_t>(sum[1] >> 32)};
      const uint32_t pixels = std::max(static_cast<uint32_t>(sum[0] >> 32), 1u);
      sum[0] = sum[1] = 0;  // ready for the next frame
      for (int32_t k = 0; k < 3; ++k) {
        state->means[4 * r + k] = static_cast<uint8_t>((totals[k] + pixels / 2) / pixels);
      }
      state->means[4 * r + 3] = seg->regionSizes[r] >= kSmallRegion ? kMovable : 0;
    }
  });
}

void relax(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           Workers* workers, int32_t parts) {
  const int32_t w = style->smallWidth;
  const int32_t h = style->smallHeight;
  const uint32_t count = static_cast<uint32_t>(std::max(seg->regionCount, 0));
  // Sources and destinations of the four half sweeps: seg -> 0 -> 1 -> 0 -> 1.
  const int32_t* src = seg->labels;
  for (int32_t half = 0; half < 4; ++half) {
    int32_t* dst = state->labels[half & 1];
    for_each_part(workers, parts, [&](int32_t p) {
      relax_rows(*state, style, src, dst, count, half, band_of(h, parts, p));
    });
    src = dst;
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

void paint(RefineState* state, const StylizationModel* style, const SegmentationModel* seg,
           const YuvPlanes& in, const uint8_t* held, const uint8_t* calm, uint8_t* out,
           Workers* workers, int32_t parts) {
  const int32_t count = std::max(seg->regionCount, 0);
  // The regions' colours packed, and the entry of the labels without a region.
  for_each_part(workers, parts, [&](int32_t p) {
    const Band regions = band_of(count, parts, p);
    for (int32_t r = regions.first; r < regions.last; ++r) {
      const uint8_t* yvu = seg->regionColor + 3 * r;
      state->colours[r] = static_cast<uint32_t>(yvu[0] | yvu[1] << 8 | yvu[2] << 16);
    }
  });
  state->colours[count] = 0;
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

void drop_specks_part(RefineState* state, uint8_t* strength, const uint8_t weight[256],
                      int32_t width, int32_t height, int32_t phase, int32_t part, int32_t parts) {
  const Band rows = band_of(height, parts, part);
  uint8_t* marks = state->speck;
  const int32_t words = outline_words(width);
  const ptrdiff_t first = static_cast<ptrdiff_t>(rows.first) * width;
  if (phase == 2) {
    for (int32_t y = rows.first; y < rows.last; ++y) {
      drop_specks_row(state, strength + static_cast<ptrdiff_t>(y) * width, width, y);
    }
    return;
  }
  if (phase == 0) {
    find_outlines(strength, weight, width, rows,
                  state->outlines + static_cast<ptrdiff_t>(rows.first) * words);
    return;
  }
  const uint64_t* outlines = state->outlines;
  // The outline bits of the 64 columns from column c0 (which may lie outside) of row y, 0 for
  // the columns outside the frame.
  const auto bits_from = [&](int32_t y, int32_t c0) {
    const uint64_t* row = outlines + static_cast<ptrdiff_t>(y) * words;
    const int32_t q = c0 >> 6;  // floor
    const int32_t shift = c0 & 63;
    const uint64_t low = q >= 0 && q < words ? row[q] : 0;
    const uint64_t high = q + 1 >= 0 && q + 1 < words ? row[q + 1] : 0;
    return shift != 0 ? low >> shift | high << (64 - shift) : low;
  };
  // Marks outline pixel start (column sx, row sy), the first of a run of run, with the verdict on
  // its blob.
  const auto settle = [&](ptrdiff_t start, int32_t sx, int32_t sy, int32_t run) {
    if (marks[start] != kUnknown) return;
    // Every outline pixel of this band before start is marked by now; one that touches start
    // lies in its blob. A neighbour outside the band or the frame reads start's own mark instead,
    // still unknown.
    const bool above = start - width >= first;
    const ptrdiff_t left = sx > 0 ? start - 1 : start;
    const ptrdiff_t up = above ? start - width : start;
    const ptrdiff_t up_left = above && sx > 0 ? up - 1 : start;
    const ptrdiff_t up_right = above && sx + 1 < width ? up + 1 : start;
    uint8_t joined = marks[left];
    joined = joined != kUnknown ? joined : marks[up_left];
    joined = joined != kUnknown ? joined : marks[up];
    joined = joined != kUnknown ? joined : marks[up_right];
    // A run longer than a speck lies in a blob that is kept.
    if (joined == kUnknown && run > kLargestSpeck) joined = kKept;
    if (joined != kUnknown) {
      marks[start] = joined;
      return;
    }
    // The blob of start, grown by a step in every direction at a time over the outline bits until
    // it stops growing or has more pixels than a speck. Each step that grows adds a pixel at
    // least, so the steps stop within kLargestSpeck of start: the rows and columns within that
    // distance (bit b being column c0 + b) hold all of a speck, and more than a speck's pixels
    // of any other blob.
    const int32_t c0 = sx - kLargestSpeck;
    const int32_t top = std::max(0, sy - kLargestSpeck);
    const int32_t bottom = std::min(height - 1, sy + kLargestSpeck);
    uint64_t outline[2 * kLargestSpeck + 1];
    uint64_t blob[2 * kLargestSpeck + 1];
    int32_t loaded_from = sy - top, loaded_to = sy - top;  // rows of the window read so far
    outline[sy - top] = bits_from(sy, c0);
    blob[sy - top] = uint64_t{1} << kLargestSpeck;
    int32_t from = sy - top, to = sy - top;  // rows of the window the blob reaches
    bool kept = false;
    for (;;) {
      const int32_t grown_from = std::max(from - 1, 0);
      const int32_t grown_to = std::min(to + 1, bottom - top);
      for (; loaded_from > grown_from; --loaded_from) {
        outline[loaded_from - 1] = bits_from(top + loaded_from - 1, c0);
      }
      for (; loaded_to < grown_to; ++loaded_to) {
        outline[loaded_to + 1] = bits_from(top + loaded_to + 1, c0);
      }
      uint64_t grown[2 * kLargestSpeck + 1];
      uint64_t spread_above = 0;  // the row above spread sideways
      int32_t pixels = 0;
      bool changed = false;
      for (int32_t r = grown_from; r <= grown_to; ++r) {
        const uint64_t here = r >= from && r <= to ? blob[r] : 0;
        const uint64_t below = r + 1 >= from && r + 1 <= to ? blob[r + 1] : 0;
        const uint64_t spread = here | here << 1 | here >> 1;
        const uint64_t spread_below = below | below << 1 | below >> 1;
        grown[r] = (spread_above | spread | spread_below) & outline[r];
        spread_above = spread;
        pixels += std::popcount(grown[r]);
        changed |= grown[r] != here;
      }
      int32_t new_from = grown_to, new_to = grown_from;
      for (int32_t r = grown_from; r <= grown_to; ++r) {
        blob[r] = grown[r];
        new_from = grown[r] != 0 ? std::min(new_from, r) : new_from;
        new_to = grown[r] != 0 ? std::max(new_to, r) : new_to;
      }
      from = new_from;
      to = new_to;
      if (pixels > kLargestSpeck) {
        kept = true;
        break;
      }
      if (!changed) break;
    }
    const uint8_t verdict = kept ? kKept : kDropped;
    for (int32_t r = std::max(from, rows.first - top); r <= std::min(to, rows.last - 1 - top);
         ++r) {
      const ptrdiff_t row_at = static_cast<ptrdiff_t>(top + r) * width + c0;
      for (uint64_t bits = blob[r]; bits != 0; bits &= bits - 1) {
        marks[row_at + std::countr_zero(bits)] = verdict;
      }
    }
  };
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(y) * width;
    for (int32_t q = 0; q < words; ++q) {
      uint64_t bits = outlines[static_cast<ptrdiff_t>(y) * words + q];
      // A run of outline pixels lies in one blob: its first pixel is settled, the others take
      // its mark.
      while (bits != 0) {
        const int32_t bit = std::countr_zero(bits);
        const int32_t run = std::countr_one(bits >> bit);
        bits &= bits + (bits & (~bits + 1));  // the run cleared
        const int32_t x = 64 * q + bit;
        settle(row + x, x, y, run);
        const uint8_t mark = marks[row + x];
        for (int32_t i = 1; i < run; ++i) marks[row + x + i] = mark;
      }
    }
  }
}

void drop_specks_row(RefineState* state, uint8_t* strength, int32_t width, int32_t y) {
  uint8_t* marks = state->speck + static_cast<ptrdiff_t>(y) * width;
  for (int32_t x = 0; x < width; ++x) {
    strength[x] = static_cast<uint8_t>(strength[x] & -static_cast<int32_t>(marks[x] != kDropped));
  }
  std::memset(marks, kUnknown, static_cast<size_t>(width));
}

void find_specks(const SpeckDrop& drop, uint8_t* strength, const uint8_t weight[256]) {
  for (int32_t phase = 0; phase < 2; ++phase) {
    for_each_part(drop.workers, drop.parts, [&](int32_t p) {
      drop_specks_part(drop.state, strength, weight, drop.width, drop.height, phase, p, drop.parts);
    });
  }
}

}  // namespace sty::refine
