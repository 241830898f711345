// AVX2 kernels of the refined look. The relaxation takes 8 pixels of a colour at once, one a
// lane: those that see one other label are decided in their lanes, the few that see more weighed
// one by one against their 8 neighbours at once, one a lane. The row's end goes through the
// reference.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "refine/refine.h"

namespace sty::refine {
namespace {

inline __m256i load(const int32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __m128i load4(const int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load_bytes(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The 16 labels from p: those at even places, and those at odd places.
inline void deinterleave(const int32_t* p, __m256i* evens, __m256i* odds) {
  const __m256 a = _mm256_castsi256_ps(load(p));
  const __m256 b = _mm256_castsi256_ps(load(p + 8));
  *evens = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)), 0xD8);
  *odds = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD)), 0xD8);
}

// The 8 labels at even places of the 16 from p.
inline __m256i evens(const int32_t* p) {
  __m256i even, odd;
  deinterleave(p, &even, &odd);
  return even;
}

// The bytes at even places of v, and those at odd places, one a 32-bit lane.
inline __m256i even_bytes(__m128i v) {
  return _mm256_cvtepu8_epi32(_mm_shuffle_epi8(
      v, _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1)));
}
inline __m256i odd_bytes(__m128i v) { return even_bytes(_mm_srli_epi16(v, 8)); }

// Squared distances from the colours (Y | U << 16, V) to the means (Y | V << 8 | U << 16 | movable
// << 24), per lane: (Y, U) and (V, 0) differences as 16-bit pairs, squared and added by madd.
inline __m256i distance(__m256i mean, __m256i yu, __m256i v) {
  const __m256i dyu = _mm256_sub_epi16(_mm256_and_si256(mean, _mm256_set1_epi32(0x00FF00FF)), yu);
  const __m256i dv =
      _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi32(mean, 8), _mm256_set1_epi32(0xFF)), v);
  return _mm256_add_epi32(_mm256_madd_epi16(dyu, dyu), _mm256_madd_epi16(dv, dv));
}

// The means of the labels, by mean_entry.
inline __m256i means_of(const RelaxRow& row, __m256i labels) {
  const __m256i entries = _mm256_min_epu32(_mm256_sub_epi32(labels, _mm256_set1_epi32(1)),
                                           _mm256_set1_epi32(static_cast<int32_t>(row.count)));
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.means), entries, 4);
}

// kNeighbourPenalty for each of the 8 neighbours but same.
inline __m256i penalty(__m256i same) {
  return _mm256_madd_epi16(_mm256_sub_epi32(_mm256_set1_epi32(8), same),
                           _mm256_set1_epi32(kNeighbourPenalty));
}

// The label pixel x of label own takes, own's entry own_entry being movable. Each neighbour's lane
// scores its label, the score being the squared distance (at most 3 * 255^2, below 2^18) plus the
// penalties (below 2^12); a label that may not move there scores 2^24 more. The scores, shifted
// left by 4 with the lane's place 1 ... 8 below, give the first lane of the least score as their
// least; own's score, shifted alone, wins every tie.
int32_t weigh(const RelaxRow& row, int32_t x, int32_t own, uint32_t own_entry) {
  const __m128i up = load4(row.labels[0] + x - 1);   // up-left, up, up-right, -
  const __m128i mid = load4(row.labels[1] + x - 1);  // left, own, right, -
  const __m128i down = load4(row.labels[2] + x - 1);
  const __m128i first = _mm_blend_epi32(up, _mm_shuffle_epi32(mid, 0x00), 0x8);
  const __m128i last = _mm_blend_epi32(_mm_slli_si128(down, 4), _mm_shuffle_epi32(mid, 0x02), 0x1);
  const __m256i around = _mm256_inserti128_si256(_mm256_castsi128_si256(first), last, 1);
  // How many of the 8 carry each lane's label: the lane itself and every rotation that matches.
  __m256i same = _mm256_set1_epi32(1);
  for (int32_t k = 1; k < 8; ++k) {
    const __m256i turn = _mm256_and_si256(
        _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(k)),
        _mm256_set1_epi32(7));
    same = _mm256_sub_epi32(same,
                            _mm256_cmpeq_epi32(around, _mm256_permutevar8x32_epi32(around, turn)));
  }
  const int32_t pair = x & ~1;
  const int32_t y = row.luma[x];
  const int32_t v = row.pairs[pair];
  const int32_t u = row.pairs[pair + 1];
  const __m256i mean = means_of(row, around);
  const __m256i fixed =
      _mm256_andnot_si256(_mm256_srai_epi32(mean, 31), _mm256_set1_epi32(1 << 24));
  const int32_t before = row.previous[x];
  const __m256i change = _mm256_andnot_si256(_mm256_cmpeq_epi32(around, _mm256_set1_epi32(before)),
                                             _mm256_set1_epi32(kChangePenalty));
  const __m256i score = _mm256_or_si256(
      _mm256_add_epi32(distance(mean, _mm256_set1_epi32(y | u << 16), _mm256_set1_epi32(v)),
                       _mm256_add_epi32(penalty(same), change)),
      fixed);
  const __m256i key =
      _mm256_or_si256(_mm256_slli_epi32(score, 4), _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8));
  __m256i least = _mm256_min_epu32(key, _mm256_permute2x128_si256(key, key, 1));
  least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0x4E));
  least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0xB1));
  const uint32_t least_key = static_cast<uint32_t>(_mm256_cvtsi256_si32(least));
  // Own's score, with the neighbours of its label.
  const uint32_t own_lanes = static_cast<uint32_t>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(around, _mm256_set1_epi32(own)))));
  int32_t own_count = 0;
  for (int32_t j = 0; j < 8; ++j) own_count += (own_lanes >> j) & 1;
  const int32_t dy = y - static_cast<int32_t>(own_entry & 0xFF);
  const int32_t dv = v - static_cast<int32_t>(own_entry >> 8 & 0xFF);
  const int32_t du = u - static_cast<int32_t>(own_entry >> 16 & 0xFF);
  const int32_t own_score = dy * dy + dv * dv + du * du + kNeighbourPenalty * (8 - own_count) +
                            (own != before ? kChangePenalty : 0);
  alignas(32) int32_t labels[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(labels), around);
  const int32_t chosen = labels[(least_key & 15) - 1];
  return least_key < static_cast<uint32_t>(own_score) << 4 ? chosen : own;
}

// The 16 pixels from x0 as they are, none moved.
inline void keep_16(const RelaxRow& row, int32_t x0, int32_t* out, uint8_t* moved) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x0), load(row.labels[1] + x0));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x0 + 8), load(row.labels[1] + x0 + 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(moved + x0), _mm_setzero_si128());
}

// The 8 pixels of the colour among the 16 from x0 (the first of the colour) at once, one a lane,
// the others of the 16 rewritten as they are. A pixel that sees one other label is decided in its
// lane: it moves when both regions are movable and the other scores less. One that sees more is
// listed and weighed on its own.
void relax_16(const RelaxRow& row, int32_t x0, int32_t* out, uint8_t* moved) {
  // From the second sweep on, a pixel none of whose neighbours moved is passed over, and so are
  // 16 pixels none of which is to be weighed.
  __m256i weighed = _mm256_set1_epi32(-1);
  if (row.diagonal_moved[0]) {
    const uint8_t* const* d = row.diagonal_moved;
    const uint8_t* const* b = row.beside_moved;
    const __m128i diagonal =
        _mm_or_si128(_mm_or_si128(load_bytes(d[0] + x0 - 1), load_bytes(d[0] + x0 + 1)),
                     _mm_or_si128(load_bytes(d[1] + x0 - 1), load_bytes(d[1] + x0 + 1)));
    const __m128i beside =
        _mm_or_si128(_mm_or_si128(load_bytes(b[0] + x0), load_bytes(b[2] + x0)),
                     _mm_or_si128(load_bytes(b[1] + x0 - 1), load_bytes(b[1] + x0 + 1)));
    const __m256i changed = even_bytes(_mm_or_si128(diagonal, beside));
    weighed = _mm256_xor_si256(_mm256_cmpeq_epi32(changed, _mm256_setzero_si256()), weighed);
    if (_mm256_testz_si256(weighed, weighed)) {
      keep_16(row, x0, out, moved);
      return;
    }
  }
  // The neighbours up-left, up, up-right, left, right, down-left, down, down-right.
  __m256i around[8], own;
  deinterleave(row.labels[0] + x0 - 1, &around[0], &around[1]);
  around[2] = evens(row.labels[0] + x0 + 1);
  deinterleave(row.labels[1] + x0 - 1, &around[3], &own);
  around[4] = evens(row.labels[1] + x0 + 1);
  deinterleave(row.labels[2] + x0 - 1, &around[5], &around[6]);
  around[7] = evens(row.labels[2] + x0 + 1);
  // How many neighbours carry the pixel's own label, and any other label around with its count.
  __m256i own_count = _mm256_setzero_si256();
  __m256i other = own;
  for (const __m256i& label : around) {
    const __m256i same = _mm256_cmpeq_epi32(label, own);
    own_count = _mm256_sub_epi32(own_count, same);
    other = _mm256_blendv_epi8(label, other, same);
  }
  const __m256i eight = _mm256_set1_epi32(8);
  const __m256i inside = _mm256_cmpeq_epi32(own_count, eight);
  if (_mm256_testc_si256(inside, weighed)) {
    keep_16(row, x0, out, moved);
    return;
  }
  __m256i other_count = _mm256_setzero_si256();
  for (const __m256i& label : around) {
    other_count = _mm256_sub_epi32(other_count, _mm256_cmpeq_epi32(label, other));
  }
  const __m256i two = _mm256_cmpeq_epi32(_mm256_add_epi32(own_count, other_count), eight);
  const __m128i luma = load_bytes(row.luma + x0);
  const __m128i pairs = load_bytes(row.pairs + (x0 & ~1));
  const __m256i yu = _mm256_or_si256(even_bytes(luma), _mm256_slli_epi32(odd_bytes(pairs), 16));
  const __m256i v = even_bytes(pairs);
  const __m256i own_mean = means_of(row, own);
  const __m256i other_mean = means_of(row, other);
  // kChangePenalty for a label the pixel did not have the frame before.
  const __m256i before = evens(row.previous + x0);
  const auto change = [&](__m256i label) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(label, before),
                               _mm256_set1_epi32(kChangePenalty));
  };
  const __m256i own_score = _mm256_add_epi32(distance(own_mean, yu, v),
                                             _mm256_add_epi32(penalty(own_count), change(own)));
  const __m256i other_score = _mm256_add_epi32(
      distance(other_mean, yu, v), _mm256_add_epi32(penalty(other_count), change(other)));
  // Movable regions have the top bit of their entry set.
  const __m256i decided = _mm256_and_si256(weighed, _mm256_srai_epi32(own_mean, 31));
  const __m256i better = _mm256_and_si256(_mm256_cmpgt_epi32(own_score, other_score),
                                          _mm256_srai_epi32(other_mean, 31));
  const __m256i moves = _mm256_and_si256(_mm256_and_si256(decided, two), better);
  const __m256i alone = _mm256_andnot_si256(_mm256_or_si256(two, inside), decided);
  const __m256i taken = _mm256_blendv_epi8(own, other, moves);
  // Interleaved with the pixels of the other colour, the right neighbours.
  const __m256i low = _mm256_unpacklo_epi32(taken, around[4]);
  const __m256i high = _mm256_unpackhi_epi32(taken, around[4]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x0),
                      _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x0 + 8),
                      _mm256_permute2x128_si256(low, high, 0x31));
  const __m128i moved16 =
      _mm_packs_epi32(_mm256_castsi256_si128(moves), _mm256_extracti128_si256(moves, 1));
  const __m128i moved8 = _mm_and_si128(_mm_packs_epi16(moved16, moved16), _mm_set1_epi8(1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(moved + x0),
                   _mm_unpacklo_epi8(moved8, _mm_setzero_si128()));
  for (uint32_t listed = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(alone)));
       listed != 0; listed &= listed - 1) {
    const int32_t x = x0 + 2 * __builtin_ctz(listed);
    const int32_t label = row.labels[1][x];
    uint32_t entry;
    std::memcpy(&entry, row.means + 4 * mean_entry(label, row.count), 4);
    const int32_t best = weigh(row, x, label, entry);
    out[x] = best;
    moved[x] = best != label;
  }
}

void relax_row_avx2(const RelaxRow& row, int32_t begin, int32_t end, int32_t parity, int32_t* out,
                    uint8_t* moved) {
  int32_t x0 = begin;
  if (((x0 ^ parity) & 1) && x0 < end) {
    out[x0] = row.labels[1][x0];
    moved[x0] = 0;
    ++x0;
  }
  // 16 pixels a step while the last one's right neighbour (x0 + 16) lies within, then one step
  // more that ends there, over pixels decided already (decided again alike, from the same labels);
  // a last pixel of the colour past that step goes through the reference.
  for (; x0 + 16 <= end; x0 += 16) relax_16(row, x0, out, moved);
  const int32_t last = end - 16 - ((end ^ parity) & 1);
  if (x0 < end && last >= begin) {
    relax_16(row, last, out, moved);
    x0 = last + 16;
  }
  relax_row_c(row, x0, end, parity, out, moved);
}

// The colours of the 8 samples from i0 + shift (i0 even, shift 0 or 1) of sample row r: their
// regions' where they have one (coloured) and the row has colours, else the frame's.
inline __m256i sample_colours(const PaintRow& row, int32_t r, int32_t i0, int32_t shift,
                              __m256i entries, __m256i coloured) {
  const __m256i luma = _mm256_cvtepu8_epi32(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.frame_luma[r] + i0 + shift)));
  // Each sample's V/U pair, the one of its even column, as V | U << 8.
  const __m128i order = shift ? _mm_setr_epi8(0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9)
                              : _mm_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
  const __m256i vu =
      _mm256_cvtepu16_epi32(_mm_shuffle_epi8(load_bytes(row.frame_pairs[r] + i0), order));
  const __m256i frame = _mm256_or_si256(luma, _mm256_slli_epi32(vu, 8));
  if (!row.colours) return frame;
  const __m256i region =
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.colours), entries, 4);
  return _mm256_blendv_epi8(frame, region, coloured);
}

// The V and U bytes of packed colours Y | V << 8 | U << 16 as V | U << 16.
inline __m256i chroma_of(__m256i colour) {
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(colour, 8), _mm256_set1_epi32(0xFF)),
                         _mm256_and_si256(colour, _mm256_set1_epi32(0xFF0000)));
}

// Cells i0 ... i0 + 7 painted in one colour each.
inline void store_cells(int32_t i0, __m256i colour, uint8_t* top, uint8_t* bottom, uint8_t* pairs) {
  const __m256i luma = _mm256_and_si256(colour, _mm256_set1_epi32(0xFF));
  const __m256i twice = _mm256_or_si256(luma, _mm256_slli_epi32(luma, 8));
  const __m128i bytes =
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(twice, twice), 0xD8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * i0), bytes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * i0), bytes);
  const __m256i vu = _mm256_srli_epi32(colour, 8);  // V | U << 8
  const __m128i pair =
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(vu, vu), 0xD8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * i0), pair);
}

// The 8 cells from i0 (even, i0 + 16 within the row), one a lane.
void paint_8(const PaintRow& row, int32_t i0, uint8_t* top, uint8_t* bottom, uint8_t* pairs) {
  const __m256i count = _mm256_set1_epi32(static_cast<int32_t>(row.count));
  // Samples (i, j), (i + 1, j), (i, j1), (i + 1, j1).
  __m256i labels[4];
  for (int32_t k = 0; k < 4; ++k) labels[k] = load(row.labels[k >> 1] + i0 + (k & 1));
  const __m256i one_label =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(labels[0], labels[1]),
                                        _mm256_cmpeq_epi32(labels[0], labels[2])),
                       _mm256_cmpeq_epi32(labels[0], labels[3]));
  // The samples the cells took the frame before, and where the steady mode keeps them.
  const __m256i before =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.choices + i0)));
  __m256i kept = _mm256_setzero_si256();
  if (row.calm) {
    kept = _mm256_xor_si256(
        _mm256_cmpeq_epi32(even_bytes(load_bytes(row.calm + 2 * i0)), _mm256_setzero_si256()),
        _mm256_set1_epi32(-1));
  }
  const __m256i kept_more =
      _mm256_andnot_si256(_mm256_cmpeq_epi32(before, _mm256_setzero_si256()), kept);
  if (_mm256_movemask_epi8(_mm256_andnot_si256(kept_more, one_label)) == -1) {
    // Every cell inside one region, or without one: its first sample's colour throughout.
    const __m256i entries =
        _mm256_min_epu32(_mm256_sub_epi32(labels[0], _mm256_set1_epi32(1)), count);
    const __m256i coloured =
        _mm256_xor_si256(_mm256_cmpeq_epi32(entries, count), _mm256_set1_epi32(-1));
    store_cells(i0, sample_colours(row, 0, i0, 0, entries, coloured), top, bottom, pairs);
    std::memset(row.choices + i0, 0, 8);
    return;
  }
  __m256i colour[4], mean[4], coloured[4];
  // The samples of the next column are those of the cells' own column one lane on, and sample
  // i0 + 8 after them: gathered once, for the cells' own column.
  const __m256i next_lane = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
  const auto one_on = [&](__m256i lanes, uint32_t last) {
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(lanes, next_lane),
                              _mm256_set1_epi32(static_cast<int32_t>(last)), 0x80);
  };
  for (int32_t k = 0; k < 4; ++k) {
    const __m256i entries =
        _mm256_min_epu32(_mm256_sub_epi32(labels[k], _mm256_set1_epi32(1)), count);
    coloured[k] = _mm256_xor_si256(_mm256_cmpeq_epi32(entries, count), _mm256_set1_epi32(-1));
    if (k & 1) {
      const int32_t r = k >> 1;
      const int32_t last = i0 + 8;
      const uint32_t entry = mean_entry(row.labels[r][last], row.count);
      const uint8_t* pair = row.frame_pairs[r] + last;
      const uint32_t frame =
          static_cast<uint32_t>(row.frame_luma[r][last] | pair[0] << 8 | pair[1] << 16);
      uint32_t last_mean;
      std::memcpy(&last_mean, row.means + 4 * entry, 4);
      colour[k] =
          one_on(colour[k - 1], row.colours && entry < row.count ? row.colours[entry] : frame);
      mean[k] = one_on(mean[k - 1], last_mean);
    } else {
      colour[k] = sample_colours(row, k >> 1, i0, 0, entries, coloured[k]);
      mean[k] = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.means), entries, 4);
    }
  }
  // The input: the luma of the three pixels that choose, and the cell's V | U << 16.
  const __m128i upper = load_bytes(row.luma[0] + 2 * i0);
  const __m128i lower = load_bytes(row.luma[1] + 2 * i0);
  const __m256i right = odd_bytes(upper);
  const __m256i below = even_bytes(lower);
  const __m256i diagonal = odd_bytes(lower);
  __m256i v, u;
  if (row.uv_pixel_stride == 1) {
    v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.v + i0)));
    u = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.u + i0)));
  } else {
    v = even_bytes(load_bytes(row.v + 2 * i0));
    u = even_bytes(load_bytes(row.u + 2 * i0));
  }
  const __m256i vu = _mm256_or_si256(v, _mm256_slli_epi32(u, 16));
  __m256i chroma_distance[4];
  for (int32_t k = 0; k < 4; ++k) {
    const __m256i d = _mm256_sub_epi16(vu, chroma_of(mean[k]));
    chroma_distance[k] = _mm256_madd_epi16(d, d);
  }
  // A sample without a region lies farther than any other.
  const auto distance = [&](int32_t k, __m256i luma) {
    const __m256i dy = _mm256_sub_epi16(luma, _mm256_and_si256(mean[k], _mm256_set1_epi32(0xFF)));
    return _mm256_or_si256(_mm256_add_epi32(_mm256_madd_epi16(dy, dy), chroma_distance[k]),
                           _mm256_andnot_si256(coloured[k], _mm256_set1_epi32(INT32_MAX)));
  };
  // The closest samples: for the pixel right of the sample, below it, and diagonal to it.
  const __m256i right0 = distance(0, right);
  const __m256i right1 = distance(1, right);
  const __m256i below0 = distance(0, below);
  const __m256i below2 = distance(2, below);
  const __m256i take1 = _mm256_cmpgt_epi32(right0, right1);
  const __m256i take2 = _mm256_cmpgt_epi32(below0, below2);
  __m256i corner[4];
  corner[0] = distance(0, diagonal);
  __m256i closest = corner[0];
  __m256i closest_mean = mean[0];
  __m256i take3 = _mm256_setzero_si256();
  for (int32_t k = 1; k < 4; ++k) {
    corner[k] = distance(k, diagonal);
    const __m256i nearer = _mm256_cmpgt_epi32(closest, corner[k]);
    take3 = _mm256_blendv_epi8(take3, _mm256_set1_epi32(k << 2), nearer);
    closest_mean = _mm256_blendv_epi8(closest_mean, mean[k], nearer);
    closest = _mm256_min_epi32(closest, corner[k]);
  }
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i two = _mm256_set1_epi32(2);
  const __m256i decided = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(take1, one), _mm256_and_si256(take2, two)), take3);
  const __m256i chose = _mm256_set1_epi32(kChose);
  __m256i chosen = decided;
  // Where the cell chose the frame before, each pixel keeps its sample b unless the closest, s,
  // lies nearer by more than the band between their means: 2 * kChoiceBand times the sum of the
  // Y, V and U bytes' differences (the movable bytes weigh 0). Nothing to keep where every
  // pixel takes the sample it took.
  const __m256i changed =
      _mm256_and_si256(_mm256_xor_si256(decided, before), _mm256_set1_epi32(15));
  if (!_mm256_testz_si256(changed, changed)) {
    const auto band = [](__m256i a, __m256i b) {
      const __m256i apart = _mm256_sub_epi8(_mm256_max_epu8(a, b), _mm256_min_epu8(a, b));
      const __m256i sums = _mm256_maddubs_epi16(apart, _mm256_set1_epi32(0x00010101));
      return _mm256_madd_epi16(sums, _mm256_set1_epi32(2 * kChoiceBand * 0x10001));
    };
    // Pixels with two samples to choose from: s and b differ only where |d0 - d1| counts.
    const auto keep_or_take = [&](__m256i d0, __m256i d1, __m256i mean1, __m256i bit) {
      const __m256i b = _mm256_and_si256(before, bit);
      const __m256i s = _mm256_and_si256(decided, bit);
      const __m256i nearer = _mm256_abs_epi32(_mm256_sub_epi32(d0, d1));
      return _mm256_blendv_epi8(b, s, _mm256_cmpgt_epi32(nearer, band(mean[0], mean1)));
    };
    const __m256i b3 = _mm256_and_si256(before, _mm256_set1_epi32(12));
    __m256i b3_distance = corner[0], b3_mean = mean[0];
    for (int32_t k = 1; k < 4; ++k) {
      const __m256i is_b = _mm256_cmpeq_epi32(b3, _mm256_set1_epi32(k << 2));
      b3_distance = _mm256_blendv_epi8(b3_distance, corner[k], is_b);
      b3_mean = _mm256_blendv_epi8(b3_mean, mean[k], is_b);
    }
    const __m256i kept3 = _mm256_blendv_epi8(
        b3, take3,
        _mm256_cmpgt_epi32(_mm256_sub_epi32(b3_distance, closest), band(b3_mean, closest_mean)));
    const __m256i held =
        _mm256_or_si256(_mm256_or_si256(keep_or_take(right0, right1, mean[1], one),
                                        keep_or_take(below0, below2, mean[2], two)),
                        kept3);
    const __m256i remembered = _mm256_cmpeq_epi32(_mm256_and_si256(before, chose), chose);
    chosen = _mm256_blendv_epi8(decided, held, remembered);
  }
  // The samples taken, as RefineState::choices keeps them: those chosen, or those kept; 0 in a
  // cell of one label that keeps nothing.
  const __m256i taken =
      _mm256_andnot_si256(_mm256_andnot_si256(kept_more, one_label),
                          _mm256_blendv_epi8(_mm256_or_si256(chosen, chose), before, kept));
  const __m128i words =
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(taken, taken), 0xD8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(row.choices + i0), _mm_packus_epi16(words, words));
  const auto takes = [&](int32_t bits, int32_t value) {
    return _mm256_cmpeq_epi32(_mm256_and_si256(taken, _mm256_set1_epi32(bits)),
                              _mm256_set1_epi32(value));
  };
  const __m256i c0 = colour[0];
  const __m256i c1 = _mm256_blendv_epi8(c0, colour[1], takes(1, 1));
  const __m256i c2 = _mm256_blendv_epi8(c0, colour[2], takes(2, 2));
  __m256i c3 = c0;
  for (int32_t k = 1; k < 4; ++k) c3 = _mm256_blendv_epi8(c3, colour[k], takes(12, k << 2));
  // Luma bytes two a cell, the upper row's in the low half, the lower's in the high.
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i upper_pair =
      _mm256_or_si256(_mm256_and_si256(c0, byte), _mm256_slli_epi32(_mm256_and_si256(c1, byte), 8));
  const __m256i lower_pair =
      _mm256_or_si256(_mm256_and_si256(c2, byte), _mm256_slli_epi32(_mm256_and_si256(c3, byte), 8));
  const __m256i luma = _mm256_permute4x64_epi64(_mm256_packus_epi32(upper_pair, lower_pair), 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * i0), _mm256_castsi256_si128(luma));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * i0), _mm256_extracti128_si256(luma, 1));
  // The rounded means of V and U, as V | U << 8.
  const __m256i sum =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(chroma_of(c0), chroma_of(c1)),
                                        _mm256_add_epi32(chroma_of(c2), chroma_of(c3))),
                       _mm256_set1_epi32(0x00020002));
  const __m256i means = _mm256_srli_epi16(sum, 2);
  const __m256i pair =
      _mm256_or_si256(_mm256_and_si256(means, byte),
                      _mm256_and_si256(_mm256_srli_epi32(means, 8), _mm256_set1_epi32(0xFF00)));
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(pair, pair), 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * i0), _mm256_castsi256_si128(packed));
}

void paint_cells_avx2(const PaintRow& row, int32_t begin, int32_t end, uint8_t* top,
                      uint8_t* bottom, uint8_t* pairs) {
  int32_t i0 = begin;
  if ((i0 & 1) && i0 < end) {
    paint_cells_c(row, i0, i0 + 1, top, bottom, pairs);
    ++i0;
  }
  // 8 cells a step while the pairs of 16 samples lie within.
  for (; i0 + 16 <= end; i0 += 8) paint_8(row, i0, top, bottom, pairs);
  paint_cells_c(row, i0, end, top, bottom, pairs);
}

// [1 2 1] of the three rows at x, 16 columns as 16-bit lanes (at most 4 * 255).
inline __m256i column_sums(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t x) {
  const auto widen = [&](const uint8_t* p) { return _mm256_cvtepu8_epi16(load_bytes(p + x)); };
  const __m256i middle = widen(mid);
  return _mm256_add_epi16(_mm256_add_epi16(widen(up), widen(down)),
                          _mm256_add_epi16(middle, middle));
}

void tent_row_avx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
                   int32_t begin, int32_t end, uint8_t* out) {
  int32_t x = begin;
  if (x == 0 && x < end) {
    tent_row_c(up, mid, down, w, 0, 1, out);
    x = 1;
  }
  const auto tent_16 = [&](int32_t x0) {
    const __m256i centre = column_sums(up, mid, down, x0);
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(column_sums(up, mid, down, x0 - 1), column_sums(up, mid, down, x0 + 1)),
        _mm256_add_epi16(_mm256_add_epi16(centre, centre), _mm256_set1_epi16(8)));
    const __m256i tent = _mm256_srli_epi16(sum, 4);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(tent, tent), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x0), _mm256_castsi256_si128(bytes));
  };
  // 16 columns a step while their right neighbours lie within, then one step more that ends there,
  // over columns written already; the last column of the row goes through the reference.
  const int32_t vector_end = std::min(end, w - 1);
  for (; x + 16 <= vector_end; x += 16) tent_16(x);
  if (x < vector_end && vector_end - 16 >= std::max(begin, 1)) {
    tent_16(vector_end - 16);
    x = vector_end;
  }
  tent_row_c(up, mid, down, w, x, end, out);
}

// [1 4 6 4 1] of the five rows at x, 16 bytes as 16-bit lanes (at most 16 * 255).
inline __m256i nudge_columns(const uint8_t* const rows[5], int32_t x) {
  const auto widen = [&](int32_t r) { return _mm256_cvtepu8_epi16(load_bytes(rows[r] + x)); };
  const __m256i middle = widen(2);
  const __m256i four = _mm256_slli_epi16(_mm256_add_epi16(widen(1), widen(3)), 2);
  const __m256i six = _mm256_add_epi16(_mm256_slli_epi16(middle, 2), _mm256_slli_epi16(middle, 1));
  return _mm256_add_epi16(_mm256_add_epi16(widen(0), widen(4)), _mm256_add_epi16(four, six));
}

void nudge_pairs_row_avx2(const uint8_t* const rows[5], int32_t bytes, int32_t begin, int32_t end,
                          uint8_t* out) {
  int32_t x = begin;
  if (x < 4) {
    const int32_t edge = std::min(end, 4);
    if (x < edge) nudge_pairs_row_c(rows, bytes, x, edge, out);
    x = std::max(x, edge);
  }
  // 16 bytes a step while the two pairs to their right lie within, a chunk at a time: the columns
  // of the chunk and two pairs either side summed down once, then blended across. The blend's sum
  // stays below 2^16 (at most 256 * 255 + 128), so it fits unsigned 16-bit lanes.
  constexpr int32_t kChunk = 256;
  uint16_t sums[kChunk + 8];
  const int32_t vector_end = x + std::max(0, std::min(end, bytes - 4) - x) / 16 * 16;
  const __m128i one = _mm_set1_epi8(1);
  for (; x < vector_end; x += kChunk) {
    const int32_t n = std::min(kChunk, vector_end - x);
    // Columns x - 4 ... x + n + 3 (sums[0] ... sums[n + 7]): n / 16 steps, then one ending at the
    // last.
    const auto sum_down = [&](int32_t column) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + column - (x - 4)),
                          nudge_columns(rows, column));
    };
    for (int32_t c = x - 4; c < x + n - 4; c += 16) sum_down(c);
    sum_down(x + n - 12);
    const auto at = [&](int32_t i) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
    };
    for (int32_t i = 0; i < n; i += 16) {
      const __m256i centre = at(i + 4);
      const __m256i sum = _mm256_add_epi16(
          _mm256_add_epi16(_mm256_add_epi16(at(i), at(i + 8)),
                           _mm256_slli_epi16(_mm256_add_epi16(at(i + 2), at(i + 6)), 2)),
          _mm256_add_epi16(
              _mm256_add_epi16(_mm256_slli_epi16(centre, 2), _mm256_slli_epi16(centre, 1)),
              _mm256_set1_epi16(128)));
      const __m256i blend = _mm256_srli_epi16(sum, 8);
      const __m128i packed =
          _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(blend, blend), 0x08));
      // Within one level of the byte itself; saturating at 0 and 255 changes nothing, since the
      // blend never leaves them.
      const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + x + i));
      const __m128i nudged =
          _mm_min_epu8(_mm_max_epu8(packed, _mm_subs_epu8(own, one)), _mm_adds_epu8(own, one));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + i), nudged);
    }
  }
  x = vector_end;
  if (x < end) nudge_pairs_row_c(rows, bytes, x, end, out);
}

void outline_bits_row_avx2(const uint8_t* strength, int32_t width, int32_t weakest,
                           uint64_t* bits) {
  // 32 strengths a compare: at least the weakest where the larger of the two is the strength.
  const __m256i floor = _mm256_set1_epi8(static_cast<char>(weakest));
  const auto at_least = [&](const uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, floor), v)));
  };
  const int32_t whole = width / 64;
  for (int32_t q = 0; q < whole; ++q) {
    const uint8_t* p = strength + 64 * q;
    bits[q] = at_least(p) | static_cast<uint64_t>(at_least(p + 32)) << 32;
  }
  if (64 * whole < width) {
    outline_bits_row_c(strength + 64 * whole, width - 64 * whole, weakest, bits + whole);
  }
}

}  // namespace

void init_refine_kernels_avx2(RefineKernels* k) {
  k->relax_row = relax_row_avx2;
  k->paint_cells = paint_cells_avx2;
  k->tent_row = tent_row_avx2;
  k->nudge_pairs_row = nudge_pairs_row_avx2;
  k->outline_bits_row = outline_bits_row_avx2;
}

}  // namespace sty::refine
