// The speck search: outline pixels as bits, and the blobs of at most kLargestSpeck of them.
#include "refine/refine.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sty::refine {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// The top bit of each of the 8 strengths from p set where it is at least weakest, lift being
// 128 - weakest in every byte (1 <= weakest <= 128): a byte b >= 128 sets its top bit itself, and
// its low 7 bits plus 128 - weakest reach 128 exactly when b >= weakest, without carrying into the
// next byte (at most 127 + 127).
inline uint64_t top_bits(const uint8_t* p, uint64_t lift) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (((word & (kOnes * 0x7F)) + lift) | word) & (kOnes * 0x80);
}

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
  // The curve falls as the strength grows, so every strength from the weakest outline one on
  // usually draws one too: then a row's outline pixels are those strengths at least the weakest.
  bool from_weakest_on = true;
  for (int32_t i = weakest; i < 256; ++i) from_weakest_on &= outline_of[i];
  if (from_weakest_on) {
    const OutlineBitsRowFn outline_bits_row = refine_kernels().outline_bits_row;
    for (int32_t y = rows.first; y < rows.last; ++y) {
      outline_bits_row(strength + static_cast<ptrdiff_t>(y) * width, width, weakest,
                       bits + static_cast<ptrdiff_t>(y - rows.first) * words);
    }
    return;
  }
  // Otherwise pixel by pixel, passing over eight strengths below the weakest at a time where the
  // weakest allows.
  const bool by_words = weakest >= 1 && weakest <= 128;
  const uint64_t lift = kOnes * static_cast<uint64_t>(by_words ? 128 - weakest : 0);
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const uint8_t* row = strength + static_cast<ptrdiff_t>(y) * width;
    for (int32_t q = 0; q < words; ++q) {
      const int32_t x0 = 64 * q;
      const int32_t columns = std::min(64, width - x0);
      uint64_t outlines = 0;
      for (int32_t i = 0; i < columns; i += 8) {
        const int32_t end = std::min(i + 8, columns);
        if (by_words && end - i == 8 && top_bits(row + x0 + i, lift) == 0) continue;
        for (int32_t j = i; j < end; ++j) {
          outlines |= static_cast<uint64_t>(outline_of[row[x0 + j]]) << j;
        }
      }
      bits[static_cast<ptrdiff_t>(y - rows.first) * words + q] = outlines;
    }
  }
}

}  // namespace

void outline_bits_row_c(const uint8_t* strength, int32_t width, int32_t weakest, uint64_t* bits) {
  // Eight strengths at a time where the weakest allows, their top bits gathered into the low byte
  // by one multiplication (bit 7 of byte k lands in bit k of the top byte).
  const bool by_words = weakest >= 1 && weakest <= 128;
  const uint64_t lift = kOnes * static_cast<uint64_t>(by_words ? 128 - weakest : 0);
  for (int32_t q = 0; q < outline_words(width); ++q) {
    const int32_t x0 = 64 * q;
    const int32_t columns = std::min(64, width - x0);
    uint64_t outlines = 0;
    int32_t i = 0;
    if (by_words) {
      for (; i + 8 <= columns; i += 8) {
        const uint64_t top = top_bits(strength + x0 + i, lift);
        outlines |= ((top >> 7) * 0x0102040810204080ull) >> 56 << i;
      }
    }
    for (; i < columns; ++i) outlines |= static_cast<uint64_t>(strength[x0 + i] >= weakest) << i;
    bits[q] = outlines;
  }
}

void drop_specks_part(RefineState* state, uint8_t* strength, const uint8_t weight[256],
                      int32_t width, int32_t height, int32_t phase, int32_t part, int32_t parts) {
  const Band rows = band_of(height, parts, part);
  const int32_t words = outline_words(width);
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
  uint64_t* dropped = state->dropped;
  // The bits of the 64 columns from column c0 (which may lie outside) of row y of a plane of
  // bits, 0 for the columns outside the frame.
  const auto bits_from = [&](const uint64_t* plane, int32_t y, int32_t c0) {
    const uint64_t* row = plane + static_cast<ptrdiff_t>(y) * words;
    const int32_t q = c0 >> 6;  // floor
    const int32_t shift = c0 & 63;
    const uint64_t low = q >= 0 && q < words ? row[q] : 0;
    const uint64_t high = q + 1 >= 0 && q + 1 < words ? row[q + 1] : 0;
    return shift != 0 ? low >> shift | high << (64 - shift) : low;
  };
  // Whether the blob of outline pixel (sx, sy) has at most kLargestSpeck pixels; if so, its
  // pixels in the band are marked dropped. The blob is grown by a step in every direction at a
  // time over the outline bits until it stops growing or has more pixels than a speck. Each step
  // that grows adds a pixel at least, so the steps stop within kLargestSpeck of the start: the
  // rows and columns within that distance (bit b being column c0 + b) hold all of a speck, and
  // more than a speck's pixels of any other blob.
  const auto judge = [&](int32_t sx, int32_t sy) {
    const int32_t c0 = sx - kLargestSpeck;
    const int32_t top = std::max(0, sy - kLargestSpeck);
    const int32_t bottom = std::min(height - 1, sy + kLargestSpeck);
    uint64_t outline[2 * kLargestSpeck + 1];
    uint64_t blob[2 * kLargestSpeck + 1];
    int32_t loaded_from = sy - top, loaded_to = sy - top;  // rows of the window read so far
    outline[sy - top] = bits_from(outlines, sy, c0);
    blob[sy - top] = uint64_t{1} << kLargestSpeck;
    int32_t from = sy - top, to = sy - top;  // rows of the window the blob reaches
    for (;;) {
      const int32_t grown_from = std::max(from - 1, 0);
      const int32_t grown_to = std::min(to + 1, bottom - top);
      for (; loaded_from > grown_from; --loaded_from) {
        outline[loaded_from - 1] = bits_from(outlines, top + loaded_from - 1, c0);
      }
      for (; loaded_to < grown_to; ++loaded_to) {
        outline[loaded_to + 1] = bits_from(outlines, top + loaded_to + 1, c0);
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
      if (pixels > kLargestSpeck) return false;
      if (!changed) break;
    }
    const int32_t q = c0 >> 6;  // floor
    const int32_t shift = c0 & 63;
    for (int32_t r = std::max(from, rows.first - top); r <= std::min(to, rows.last - 1 - top);
         ++r) {
      uint64_t* row = dropped + static_cast<ptrdiff_t>(top + r) * words;
      if (q >= 0) row[q] |= blob[r] << shift;
      if (shift != 0 && q + 1 < words) row[q + 1] |= blob[r] >> (64 - shift);
    }
    return true;
  };
  // The runs of outline pixels, row by row: a run lies in one blob, and so does every outline
  // pixel of the row above that touches it. Every such pixel within the band has been judged by
  // then, the blobs being judged alike from every band: a run that touches one takes its verdict,
  // one longer than a speck is kept, the others are judged. Only the dropped are marked.
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const uint64_t* line = outlines + static_cast<ptrdiff_t>(y) * words;
    uint64_t* line_dropped = dropped + static_cast<ptrdiff_t>(y) * words;
    const bool above = y > rows.first;
    // The first column from x on whose bit is set, or (set false) clear; bits past the row's end
    // are 0, so a run ends at the row's end at the latest.
    const auto next = [&](int32_t x, bool set) {
      int32_t q = x >> 6;
      uint64_t bits = (set ? line[q] : ~line[q]) & (~uint64_t{0} << (x & 63));
      while (bits == 0 && ++q < words) bits = set ? line[q] : ~line[q];
      return q < words ? 64 * q + std::countr_zero(bits) : 64 * words;
    };
    for (int32_t x = next(0, true); x < width; x = next(x, true)) {
      const int32_t end = next(x, false);
      // Dropped already where a speck judged from a row above reaches down into this one.
      const bool marked = line_dropped[x >> 6] >> (x & 63) & 1;
      bool drop = false;
      bool touches = false;
      if (!marked && above) {
        for (int32_t c = std::max(x - 1, 0); c <= std::min(end, width - 1); c += 64) {
          const int32_t columns = std::min(64, std::min(end, width - 1) + 1 - c);
          const uint64_t span = columns == 64 ? ~uint64_t{0} : (uint64_t{1} << columns) - 1;
          touches |= (bits_from(outlines, y - 1, c) & span) != 0;
          drop |= (bits_from(dropped, y - 1, c) & span) != 0;
        }
      }
      if (!marked && !touches && end - x <= kLargestSpeck) drop = judge(x, y);
      if (drop && !marked) {
        for (int32_t c = x; c < end; ++c) line_dropped[c >> 6] |= uint64_t{1} << (c & 63);
      }
      x = end;
    }
  }
}

void drop_specks_row(RefineState* state, uint8_t* strength, int32_t width, int32_t y) {
  uint64_t* line = state->dropped + static_cast<ptrdiff_t>(y) * outline_words(width);
  for (int32_t q = 0; q < outline_words(width); ++q) {
    for (uint64_t bits = line[q]; bits != 0; bits &= bits - 1) {
      strength[64 * q + std::countr_zero(bits)] = 0;
    }
    line[q] = 0;
  }
}

}  // namespace sty::refine
