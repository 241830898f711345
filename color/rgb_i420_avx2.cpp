// AVX2 RGB <-> I420 rows, 32 pixels a step, one instantiation per format. Towards I420 the pixels
// stay interleaved (3-byte ones widened to 4) and meet per-format weights in byte multiply-adds;
// back, each chroma term is one byte multiply-add of interleaved U and V, the channels are formed
// in 16-bit lanes and interleaved. Every sum fits 16 bits (the ranges are noted at the reference
// kernels), and no step reads or writes past its own pixels.
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "color/rgb_i420.h"

namespace sty::color {
namespace {

inline __m128i load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m256i load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __m256i load_pair(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load128(low)), load128(high), 1);
}
inline void store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void store256(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

constexpr int32_t kStep = 32;  // pixels a step

// 8-bit weights, one for each byte of a 4-byte pixel of f, in both lanes.
__m256i pixel_weights(const PackedFormat& f, int8_t r, int8_t g, int8_t b) {
  int8_t w[4] = {0, 0, 0, 0};
  w[f.r] = r;
  w[f.g] = g;
  w[f.b] = b;
  int32_t word;
  static_assert(sizeof(word) == sizeof(w));
  std::memcpy(&word, w, sizeof(word));
  return _mm256_set1_epi32(word);
}

// Eight pixels of f from p as 4-byte pixels in order (a 3-byte pixel's fourth byte 0). Of 3-byte
// pixels only their 24 bytes are read: pixels 4-7 are the last 12 bytes of the load at p + 8.
template <int32_t kFormat>
inline __m256i load8(const uint8_t* p) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  if constexpr (f.bytes == 4) {
    return load256(p);
  } else {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4,
                                           5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    return _mm256_shuffle_epi8(load_pair(p, p + 8), widen);
  }
}

// Pixel sums of 16 pixels (a: 0-7, b: 8-15) in 16-bit lanes, in the lane order of hadd: 0-3, 8-11
// | 4-7, 12-15. Each pair of bytes of a pixel sums within 16 bits, its two pairs too.
inline __m256i weighted(__m256i a, __m256i b, __m256i weights) {
  return _mm256_hadd_epi16(_mm256_maddubs_epi16(a, weights), _mm256_maddubs_epi16(b, weights));
}

// Puts the 4-byte groups of a 32-byte vector from the order 0, 2, 4, 6, 1, 3, 5, 7 in order.
inline __m256i groups_in_order(__m256i v) {
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Luma of 32 pixels. The pixels biased to signed bytes (x - 128) meet the unsigned weights 77,
// 150 and 29, so every pair stays within 16 bits; the bias comes back with 128 * 256, the
// rounding with 128: 0x8080.
inline __m256i luma32(const __m256i (&px)[4], __m256i weights) {
  const __m256i bias = _mm256_set1_epi8(-128);
  const auto sums = [&](__m256i a, __m256i b) {
    const __m256i s = _mm256_hadd_epi16(_mm256_maddubs_epi16(weights, _mm256_xor_si256(a, bias)),
                                        _mm256_maddubs_epi16(weights, _mm256_xor_si256(b, bias)));
    return _mm256_srli_epi16(_mm256_add_epi16(s, _mm256_set1_epi16(static_cast<int16_t>(0x8080))),
                             8);
  };
  return groups_in_order(_mm256_packus_epi16(sums(px[0], px[1]), sums(px[2], px[3])));
}

// The means of the 2 x 2 blocks of 8 + 8 pixels, as 4-byte pixels of blocks 0-3 | 4-7: the rounded
// average of the rows, then of each even and odd pixel.
inline __m256i block_means(__m256i top_a, __m256i bottom_a, __m256i top_b, __m256i bottom_b) {
  const __m256 a = _mm256_castsi256_ps(_mm256_avg_epu8(top_a, bottom_a));
  const __m256 b = _mm256_castsi256_ps(_mm256_avg_epu8(top_b, bottom_b));
  const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
  const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD));
  // Blocks 0, 1, 4, 5 | 2, 3, 6, 7.
  return _mm256_permute4x64_epi64(_mm256_avg_epu8(even, odd), 0xD8);
}

// The alpha bytes of 32 4-byte pixels of f, in order: the four of each lane of vector k go to
// 32-bit group k of the lane, then the groups are put in order.
template <int32_t kFormat>
inline __m256i alpha32(const __m256i (&px)[4]) {
  constexpr int32_t a = kPackedFormats[kFormat].a;
  constexpr int32_t four = a | (a + 4) << 8 | (a + 8) << 16 | (a + 12) << 24;
  const auto gather = [&px](int32_t k) {
    const auto group = [k](int32_t g) { return g == k ? four : -1; };
    return _mm256_shuffle_epi8(px[k], _mm256_setr_epi32(group(0), group(1), group(2), group(3),
                                                        group(0), group(1), group(2), group(3)));
  };
  return groups_in_order(_mm256_or_si256(_mm256_or_si256(gather(0), gather(1)),
                                         _mm256_or_si256(gather(2), gather(3))));
}

template <int32_t kFormat>
void rgb_to_i420_rows_avx2(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                           uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                           uint8_t* alpha_bottom, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  const __m256i luma_weights = pixel_weights(f, 77, static_cast<int8_t>(150), 29);
  const __m256i u_weights = pixel_weights(f, -43, -84, 127);
  const __m256i v_weights = pixel_weights(f, 127, -107, -20);
  const __m256i offset = _mm256_set1_epi16(static_cast<int16_t>(0x8080));
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    __m256i t[4], b[4];
    for (int32_t k = 0; k < 4; ++k) {
      t[k] = load8<kFormat>(top + (x + 8 * k) * f.bytes);
      b[k] = load8<kFormat>(bottom + (x + 8 * k) * f.bytes);
    }
    store256(y_top + x, luma32(t, luma_weights));
    store256(y_bottom + x, luma32(b, luma_weights));
    if constexpr (f.a >= 0) {
      if (alpha_top) {
        store256(alpha_top + x, alpha32<kFormat>(t));
        store256(alpha_bottom + x, alpha32<kFormat>(b));
      }
    }
    const __m256i low = block_means(t[0], b[0], t[1], b[1]);   // blocks 0-7
    const __m256i high = block_means(t[2], b[2], t[3], b[3]);  // blocks 8-15
    // 127 B - 84 G - 43 R within -32385 ... 32385; with 0x8080, 511 ... 65281.
    const auto chroma = [&](__m256i weights) {
      return _mm256_srli_epi16(_mm256_add_epi16(weighted(low, high, weights), offset), 8);
    };
    // U 0-3, 8-11, V 0-3, 8-11 | U 4-7, 12-15, V 4-7, 12-15.
    const __m256i uv = groups_in_order(_mm256_packus_epi16(chroma(u_weights), chroma(v_weights)));
    store128(u + x / 2, _mm256_castsi256_si128(uv));
    store128(v + x / 2, _mm256_extracti128_si256(uv, 1));
  }
  rgb_to_i420_rows_c(kFormat, top + x * f.bytes, bottom + x * f.bytes, y_top + x, y_bottom + x,
                     u + x / 2, v + x / 2, alpha_top ? alpha_top + x : nullptr,
                     alpha_top ? alpha_bottom + x : nullptr, width - x);
}

// The channel at byte position kAt of a pixel of f.
template <int32_t kFormat, int32_t kAt>
inline __m256i at_position(__m256i r, __m256i g, __m256i b, __m256i a) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  if constexpr (f.r == kAt) return r;
  if constexpr (f.g == kAt) return g;
  if constexpr (f.b == kAt) return b;
  return a;
}

// Bytes of three channel vectors (16 pixels a lane) interleaved into 3-byte pixels: byte j of
// output vector k takes channel (16 k + j) % 3 of pixel (16 k + j) / 3 of its lane.
struct InterleaveMasks {
  int8_t at[3][3][32];  // [output vector][channel][byte]
};
constexpr InterleaveMasks interleave_masks() {
  InterleaveMasks m{};
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t c = 0; c < 3; ++c) {
      for (int32_t j = 0; j < 32; ++j) {
        const int32_t i = 16 * k + j % 16;
        m.at[k][c][j] = static_cast<int8_t>(i % 3 == c ? i / 3 : -1);
      }
    }
  }
  return m;
}
alignas(32) constexpr InterleaveMasks kInterleave = interleave_masks();

inline __m256i interleaved(const __m256i (&c)[3], int32_t k) {
  const auto part = [&](int32_t channel) {
    return _mm256_shuffle_epi8(
        c[channel], load256(reinterpret_cast<const uint8_t*>(kInterleave.at[k][channel])));
  };
  return _mm256_or_si256(_mm256_or_si256(part(0), part(1)), part(2));
}

// (U, V) weights of a channel's chroma term, as the byte pairs of interleaved U and V.
inline __m256i uv_weights(int32_t u_weight, int32_t v_weight) {
  return _mm256_set1_epi16(static_cast<int16_t>(u_weight | v_weight << 8));
}

template <int32_t kFormat>
void i420_to_rgb_row_avx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                          const uint8_t* alpha, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  const __m256i red_weights = uv_weights(0, 90);
  const __m256i green_weights = uv_weights(22, 46);
  const __m256i blue_weights = uv_weights(113, 0);
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const __m256i luma = load256(y + x);
    // Lanes: pixels 0-7 | 16-23 (low) and 8-15 | 24-31 (high), luma and chroma alike.
    const auto scaled = [](__m256i doubled) {
      return _mm256_add_epi16(_mm256_mulhi_epu16(doubled, _mm256_set1_epi16(16320)),
                              _mm256_set1_epi16(32));
    };
    const __m256i yl = scaled(_mm256_unpacklo_epi8(luma, luma));
    const __m256i yh = scaled(_mm256_unpackhi_epi8(luma, luma));
    // U - 128 and V - 128 as signed bytes, interleaved: blocks 0-7 | 8-15; then a pair a pixel.
    const __m256i us = _mm256_broadcastsi128_si256(load128(u + x / 2));
    const __m256i vs = _mm256_broadcastsi128_si256(load128(v + x / 2));
    const __m256i uv = _mm256_xor_si256(
        _mm256_blend_epi32(_mm256_unpacklo_epi8(us, vs), _mm256_unpackhi_epi8(us, vs), 0xF0),
        _mm256_set1_epi8(-128));
    const __m256i uv_low = _mm256_unpacklo_epi16(uv, uv);
    const __m256i uv_high = _mm256_unpackhi_epi16(uv, uv);
    // Each chroma term in one multiply-add: the weights at most 113, the sums within 16 bits.
    const auto channel = [&](__m256i weights, bool subtract) {
      const __m256i low = _mm256_maddubs_epi16(weights, uv_low);
      const __m256i high = _mm256_maddubs_epi16(weights, uv_high);
      const __m256i l = subtract ? _mm256_sub_epi16(yl, low) : _mm256_add_epi16(yl, low);
      const __m256i h = subtract ? _mm256_sub_epi16(yh, high) : _mm256_add_epi16(yh, high);
      return _mm256_packus_epi16(_mm256_srai_epi16(l, 6), _mm256_srai_epi16(h, 6));
    };
    const __m256i r = channel(red_weights, false);  // pixels 0-15 | 16-31
    const __m256i g = channel(green_weights, true);
    const __m256i b = channel(blue_weights, false);
    const __m256i a = f.a >= 0 && alpha ? load256(alpha + x) : _mm256_set1_epi8(-1);
    const __m256i c0 = at_position<kFormat, 0>(r, g, b, a);
    const __m256i c1 = at_position<kFormat, 1>(r, g, b, a);
    const __m256i c2 = at_position<kFormat, 2>(r, g, b, a);
    uint8_t* out = dst + x * f.bytes;
    if constexpr (f.bytes == 4) {
      const __m256i c3 = at_position<kFormat, 3>(r, g, b, a);
      const __m256i t0 = _mm256_unpacklo_epi8(c0, c1), t1 = _mm256_unpackhi_epi8(c0, c1);
      const __m256i t2 = _mm256_unpacklo_epi8(c2, c3), t3 = _mm256_unpackhi_epi8(c2, c3);
      const __m256i p0 = _mm256_unpacklo_epi16(t0, t2);  // pixels 0-3 | 16-19
      const __m256i p1 = _mm256_unpackhi_epi16(t0, t2);  // 4-7 | 20-23
      const __m256i p2 = _mm256_unpacklo_epi16(t1, t3);  // 8-11 | 24-27
      const __m256i p3 = _mm256_unpackhi_epi16(t1, t3);  // 12-15 | 28-31
      store256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
      store256(out + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
      store256(out + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
      store256(out + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
    } else {
      // Each lane's 48 bytes in three 16-byte pieces, stored in order as three 32-byte vectors.
      const __m256i c[3] = {c0, c1, c2};
      const __m256i o0 = interleaved(c, 0), o1 = interleaved(c, 1), o2 = interleaved(c, 2);
      store256(out, _mm256_permute2x128_si256(o0, o1, 0x20));
      store256(out + 32, _mm256_blend_epi32(o2, o0, 0xF0));
      store256(out + 64, _mm256_permute2x128_si256(o1, o2, 0x31));
    }
  }
  i420_to_rgb_row_c(kFormat, y + x, u + x / 2, v + x / 2, dst + x * f.bytes,
                    alpha ? alpha + x : nullptr, width - x);
}

template <int32_t... kFormats>
void fill(RgbI420Kernels* k, std::integer_sequence<int32_t, kFormats...>) {
  ((k->to_i420[kFormats] = rgb_to_i420_rows_avx2<kFormats>), ...);
  ((k->to_rgb[kFormats] = i420_to_rgb_row_avx2<kFormats>), ...);
}

}  // namespace

void init_rgb_i420_kernels_avx2(RgbI420Kernels* k) {
  fill(k, std::make_integer_sequence<int32_t, kPackedFormatCount>{});
}

}  // namespace sty::color
