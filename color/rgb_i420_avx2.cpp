// AVX2 RGB <-> I420 rows, 32 pixels a step, one instantiation per format. Pixels go to channel
// vectors by a byte shuffle of each group of four and a transpose; the sums are formed in 16-bit
// lanes, where every one of them fits (their ranges are noted at the reference kernels).
#include <immintrin.h>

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

// Pixels a step, and the pixels past the step a row must still have: a 3-byte step's last
// 16-byte load reads 4 bytes past its 32 pixels, and its last 16-byte store writes 4 bytes past
// them, which the next step or the tail then writes over.
constexpr int32_t kStep = 32;
constexpr int32_t beyond(const PackedFormat& f) { return f.bytes == 3 ? 2 : 0; }

// The shuffle that turns four pixels of f into their R, G and B bytes, four of each (the last
// four bytes zero), in both lanes.
__m256i planar_shuffle(const PackedFormat& f) {
  alignas(16) int8_t m[16];
  for (int32_t i = 0; i < 4; ++i) {
    m[i] = static_cast<int8_t>(i * f.bytes + f.r);
    m[4 + i] = static_cast<int8_t>(i * f.bytes + f.g);
    m[8 + i] = static_cast<int8_t>(i * f.bytes + f.b);
    m[12 + i] = -128;
  }
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m)));
}

struct Channels {
  __m256i r, g, b;  // 32 bytes each, pixels in order
};

// 32 pixels of f from p.
template <int32_t kFormat>
inline Channels load_channels(const uint8_t* p, __m256i shuffle) {
  constexpr int32_t group = 4 * kPackedFormats[kFormat].bytes;
  // Lanes: groups 0 and 4, 1 and 5, 2 and 6, 3 and 7 of four pixels.
  const __m256i a = _mm256_shuffle_epi8(load_pair(p, p + 4 * group), shuffle);
  const __m256i b = _mm256_shuffle_epi8(load_pair(p + group, p + 5 * group), shuffle);
  const __m256i c = _mm256_shuffle_epi8(load_pair(p + 2 * group, p + 6 * group), shuffle);
  const __m256i d = _mm256_shuffle_epi8(load_pair(p + 3 * group, p + 7 * group), shuffle);
  const __m256i ab_rg = _mm256_unpacklo_epi32(a, b);
  const __m256i cd_rg = _mm256_unpacklo_epi32(c, d);
  const __m256i ab_b = _mm256_unpackhi_epi32(a, b);
  const __m256i cd_b = _mm256_unpackhi_epi32(c, d);
  return {_mm256_unpacklo_epi64(ab_rg, cd_rg), _mm256_unpackhi_epi64(ab_rg, cd_rg),
          _mm256_unpacklo_epi64(ab_b, cd_b)};
}

// (77 R + 150 G + 29 B + 128) >> 8 of 16 pixels in 16-bit lanes: at most 65408, so the wrapping
// sums are exact.
inline __m256i luma16(__m256i r, __m256i g, __m256i b) {
  const __m256i sum = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(77)),
                       _mm256_mullo_epi16(g, _mm256_set1_epi16(150))),
      _mm256_add_epi16(_mm256_mullo_epi16(b, _mm256_set1_epi16(29)), _mm256_set1_epi16(128)));
  return _mm256_srli_epi16(sum, 8);
}

inline __m256i luma(const Channels& c) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = luma16(_mm256_unpacklo_epi8(c.r, zero), _mm256_unpacklo_epi8(c.g, zero),
                             _mm256_unpacklo_epi8(c.b, zero));
  const __m256i high = luma16(_mm256_unpackhi_epi8(c.r, zero), _mm256_unpackhi_epi8(c.g, zero),
                              _mm256_unpackhi_epi8(c.b, zero));
  return _mm256_packus_epi16(low, high);
}

// The rounded average of the two rows, then of each pixel pair: 16 block means in 16-bit lanes.
inline __m256i block_mean(__m256i top, __m256i bottom) {
  const __m256i rows = _mm256_avg_epu8(top, bottom);
  return _mm256_avg_epu16(_mm256_and_si256(rows, _mm256_set1_epi16(0x00FF)),
                          _mm256_srli_epi16(rows, 8));
}

// (0x8080 + p * first - q * second - s * third) >> 8: the sum stays within 511 ... 65281.
inline __m256i chroma16(__m256i p, int16_t first, __m256i q, int16_t second, __m256i s,
                        int16_t third) {
  const __m256i sum = _mm256_sub_epi16(
      _mm256_sub_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, _mm256_set1_epi16(first)),
                                        _mm256_set1_epi16(static_cast<int16_t>(0x8080))),
                       _mm256_mullo_epi16(q, _mm256_set1_epi16(second))),
      _mm256_mullo_epi16(s, _mm256_set1_epi16(third)));
  return _mm256_srli_epi16(sum, 8);
}

template <int32_t kFormat>
void rgb_to_i420_rows_avx2(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                           uint8_t* y_bottom, uint8_t* u, uint8_t* v, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  const __m256i shuffle = planar_shuffle(f);
  int32_t x = 0;
  for (; x + kStep + beyond(f) <= width; x += kStep) {
    const Channels t = load_channels<kFormat>(top + x * f.bytes, shuffle);
    const Channels b = load_channels<kFormat>(bottom + x * f.bytes, shuffle);
    store256(y_top + x, luma(t));
    store256(y_bottom + x, luma(b));
    const __m256i mr = block_mean(t.r, b.r);
    const __m256i mg = block_mean(t.g, b.g);
    const __m256i mb = block_mean(t.b, b.b);
    const __m256i cu = chroma16(mb, 127, mg, 84, mr, 43);
    const __m256i cv = chroma16(mr, 127, mg, 107, mb, 20);
    // Lanes U 0-7 V 0-7 | U 8-15 V 8-15, put in order.
    const __m256i uv = _mm256_permute4x64_epi64(_mm256_packus_epi16(cu, cv), 0xD8);
    store128(u + x / 2, _mm256_castsi256_si128(uv));
    store128(v + x / 2, _mm256_extracti128_si256(uv, 1));
  }
  rgb_to_i420_rows_c(f, top + x * f.bytes, bottom + x * f.bytes, y_top + x, y_bottom + x, u + x / 2,
                     v + x / 2, width - x);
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

template <int32_t kFormat>
void i420_to_rgb_row_avx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                          const uint8_t* alpha, int32_t alpha_at, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  const __m256i chroma_bias = _mm256_set1_epi16(128);
  // Shifts that move the source's alpha byte to f's within each 32-bit pixel.
  constexpr int32_t own_alpha = f.a < 0 ? 0 : f.a;
  const __m256i alpha_mask = _mm256_set1_epi32(0xFF << (8 * own_alpha));
  const __m128i right = _mm_cvtsi32_si128(alpha_at > own_alpha ? 8 * (alpha_at - own_alpha) : 0);
  const __m128i left = _mm_cvtsi32_si128(alpha_at < own_alpha ? 8 * (own_alpha - alpha_at) : 0);
  int32_t x = 0;
  for (; x + kStep + beyond(f) <= width; x += kStep) {
    const __m256i luma = load256(y + x);
    // Lanes: pixels 0-7 | 16-23 (low) and 8-15 | 24-31 (high), luma and chroma alike.
    const auto scaled = [](__m256i doubled) {
      return _mm256_add_epi16(_mm256_mulhi_epu16(doubled, _mm256_set1_epi16(16320)),
                              _mm256_set1_epi16(32));
    };
    const __m256i yl = scaled(_mm256_unpacklo_epi8(luma, luma));
    const __m256i yh = scaled(_mm256_unpackhi_epi8(luma, luma));
    const __m256i cu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(load128(u + x / 2)), chroma_bias);
    const __m256i cv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(load128(v + x / 2)), chroma_bias);
    const __m256i ul = _mm256_unpacklo_epi16(cu, cu), uh = _mm256_unpackhi_epi16(cu, cu);
    const __m256i vl = _mm256_unpacklo_epi16(cv, cv), vh = _mm256_unpackhi_epi16(cv, cv);
    const auto channel = [](__m256i low, __m256i high) {
      return _mm256_packus_epi16(_mm256_srai_epi16(low, 6), _mm256_srai_epi16(high, 6));
    };
    const auto times = [](__m256i c, int16_t k) {
      return _mm256_mullo_epi16(c, _mm256_set1_epi16(k));
    };
    const __m256i r =
        channel(_mm256_add_epi16(yl, times(vl, 90)), _mm256_add_epi16(yh, times(vh, 90)));
    const __m256i g = channel(_mm256_sub_epi16(yl, _mm256_add_epi16(times(ul, 22), times(vl, 46))),
                              _mm256_sub_epi16(yh, _mm256_add_epi16(times(uh, 22), times(vh, 46))));
    const __m256i b =
        channel(_mm256_add_epi16(yl, times(ul, 113)), _mm256_add_epi16(yh, times(uh, 113)));
    const __m256i a = _mm256_set1_epi8(-1);
    const __m256i c0 = at_position<kFormat, 0>(r, g, b, a);
    const __m256i c1 = at_position<kFormat, 1>(r, g, b, a);
    const __m256i c2 = at_position<kFormat, 2>(r, g, b, a);
    const __m256i c3 = f.bytes == 4 ? at_position<kFormat, 3>(r, g, b, a) : a;
    const __m256i t0 = _mm256_unpacklo_epi8(c0, c1), t1 = _mm256_unpackhi_epi8(c0, c1);
    const __m256i t2 = _mm256_unpacklo_epi8(c2, c3), t3 = _mm256_unpackhi_epi8(c2, c3);
    const __m256i p0 = _mm256_unpacklo_epi16(t0, t2);  // pixels 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(t0, t2);  // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(t1, t3);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(t1, t3);  // 12-15 | 28-31
    __m256i pixels[4] = {
        _mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p2, p3, 0x20),
        _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_permute2x128_si256(p2, p3, 0x31)};
    uint8_t* out = dst + x * f.bytes;
    if constexpr (f.bytes == 4) {
      for (int32_t k = 0; k < 4; ++k) {
        if (alpha) {
          const __m256i source = load256(alpha + 4 * (x + 8 * k));
          const __m256i moved = _mm256_sll_epi32(_mm256_srl_epi32(source, right), left);
          pixels[k] = _mm256_or_si256(_mm256_andnot_si256(alpha_mask, pixels[k]),
                                      _mm256_and_si256(alpha_mask, moved));
        }
        store256(out + 32 * k, pixels[k]);
      }
    } else {
      const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
      for (int32_t k = 0; k < 4; ++k) {
        const __m256i packed = _mm256_shuffle_epi8(pixels[k], pack);
        store128(out + 24 * k, _mm256_castsi256_si128(packed));
        store128(out + 24 * k + 12, _mm256_extracti128_si256(packed, 1));
      }
    }
  }
  i420_to_rgb_row_c(f, y + x, u + x / 2, v + x / 2, dst + x * f.bytes,
                    alpha ? alpha + 4 * x : nullptr, alpha_at, width - x);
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
