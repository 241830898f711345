// WebAssembly SIMD128 RGB <-> I420 rows, 16 pixels a step, one instantiation per format. Pixels
// go to channel vectors by a byte swizzle of each group of four and a transpose; the sums are
// formed in 16-bit lanes (their ranges are noted at the reference kernels).
#include <wasm_simd128.h>

#include <utility>

#include "color/rgb_i420.h"

namespace sty::color {
namespace {

constexpr int32_t kStep = 16;  // pixels a step

struct Channels {
  v128_t r, g, b, a;  // a: of 4-byte formats only
};

// Byte i of the swizzle that turns four pixels of f, from byte skip of a load on, into four R,
// four G, four B and four A bytes (zeros for a 3-byte format's A).
constexpr int8_t planar_index(const PackedFormat& f, int32_t skip, int32_t i) {
  const int32_t pixel = i % 4, channel = i / 4;
  const int32_t at = channel == 0 ? f.r : channel == 1 ? f.g : channel == 2 ? f.b : f.a;
  return static_cast<int8_t>(at < 0 ? -1 : skip + pixel * f.bytes + at);
}

template <int32_t kFormat, int32_t kSkip>
inline v128_t planar(const uint8_t* p) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  return wasm_i8x16_swizzle(
      wasm_v128_load(p - kSkip),
      wasm_i8x16_const(
          planar_index(f, kSkip, 0), planar_index(f, kSkip, 1), planar_index(f, kSkip, 2),
          planar_index(f, kSkip, 3), planar_index(f, kSkip, 4), planar_index(f, kSkip, 5),
          planar_index(f, kSkip, 6), planar_index(f, kSkip, 7), planar_index(f, kSkip, 8),
          planar_index(f, kSkip, 9), planar_index(f, kSkip, 10), planar_index(f, kSkip, 11),
          planar_index(f, kSkip, 12), planar_index(f, kSkip, 13), planar_index(f, kSkip, 14),
          planar_index(f, kSkip, 15)));
}

// Sixteen pixels from p, reading only their own bytes: the last four 3-byte pixels are the last
// 12 bytes of a load 4 bytes before them.
template <int32_t kFormat>
inline Channels load_channels(const uint8_t* p) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  constexpr int32_t group = 4 * f.bytes;
  const v128_t a = planar<kFormat, 0>(p);
  const v128_t b = planar<kFormat, 0>(p + group);
  const v128_t c = planar<kFormat, 0>(p + 2 * group);
  const v128_t d = planar < kFormat, f.bytes == 3 ? 4 : 0 > (p + 3 * group);
  const v128_t ab_rg = wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
  const v128_t cd_rg = wasm_i32x4_shuffle(c, d, 0, 4, 1, 5);
  const v128_t ab_ba = wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
  const v128_t cd_ba = wasm_i32x4_shuffle(c, d, 2, 6, 3, 7);
  return {wasm_i64x2_shuffle(ab_rg, cd_rg, 0, 2), wasm_i64x2_shuffle(ab_rg, cd_rg, 1, 3),
          wasm_i64x2_shuffle(ab_ba, cd_ba, 0, 2), wasm_i64x2_shuffle(ab_ba, cd_ba, 1, 3)};
}

// (77 R + 150 G + 29 B + 128) >> 8 of eight pixels: at most 65408, so the wrapping sums are exact.
inline v128_t luma8(v128_t r, v128_t g, v128_t b) {
  const v128_t sum = wasm_i16x8_add(
      wasm_i16x8_add(wasm_i16x8_mul(r, wasm_i16x8_splat(77)),
                     wasm_i16x8_mul(g, wasm_i16x8_splat(150))),
      wasm_i16x8_add(wasm_i16x8_mul(b, wasm_i16x8_splat(29)), wasm_i16x8_splat(128)));
  return wasm_u16x8_shr(sum, 8);
}

inline v128_t luma(const Channels& c) {
  return wasm_u8x16_narrow_i16x8(
      luma8(wasm_u16x8_extend_low_u8x16(c.r), wasm_u16x8_extend_low_u8x16(c.g),
            wasm_u16x8_extend_low_u8x16(c.b)),
      luma8(wasm_u16x8_extend_high_u8x16(c.r), wasm_u16x8_extend_high_u8x16(c.g),
            wasm_u16x8_extend_high_u8x16(c.b)));
}

// The rounded average of the two rows, then of each pixel pair: eight block means.
inline v128_t block_mean(v128_t top, v128_t bottom) {
  const v128_t rows = wasm_u8x16_avgr(top, bottom);
  return wasm_u16x8_avgr(wasm_v128_and(rows, wasm_i16x8_splat(0x00FF)), wasm_u16x8_shr(rows, 8));
}

// (0x8080 + p * first - q * second - s * third) >> 8: the sum stays within 511 ... 65281.
inline v128_t chroma8(v128_t p, int16_t first, v128_t q, int16_t second, v128_t s, int16_t third) {
  const v128_t sum =
      wasm_i16x8_sub(wasm_i16x8_sub(wasm_i16x8_add(wasm_i16x8_mul(p, wasm_i16x8_splat(first)),
                                                   wasm_i16x8_splat(static_cast<int16_t>(0x8080))),
                                    wasm_i16x8_mul(q, wasm_i16x8_splat(second))),
                     wasm_i16x8_mul(s, wasm_i16x8_splat(third)));
  return wasm_u16x8_shr(sum, 8);
}

template <int32_t kFormat>
void rgb_to_i420_rows_simd128(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                              uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                              uint8_t* alpha_bottom, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const Channels t = load_channels<kFormat>(top + x * f.bytes);
    const Channels b = load_channels<kFormat>(bottom + x * f.bytes);
    wasm_v128_store(y_top + x, luma(t));
    wasm_v128_store(y_bottom + x, luma(b));
    if constexpr (f.a >= 0) {
      if (alpha_top) {
        wasm_v128_store(alpha_top + x, t.a);
        wasm_v128_store(alpha_bottom + x, b.a);
      }
    }
    const v128_t mr = block_mean(t.r, b.r);
    const v128_t mg = block_mean(t.g, b.g);
    const v128_t mb = block_mean(t.b, b.b);
    const v128_t uv = wasm_u8x16_narrow_i16x8(chroma8(mb, 127, mg, 84, mr, 43),
                                              chroma8(mr, 127, mg, 107, mb, 20));
    wasm_v128_store64_lane(u + x / 2, uv, 0);
    wasm_v128_store64_lane(v + x / 2, uv, 1);
  }
  rgb_to_i420_rows_c(kFormat, top + x * f.bytes, bottom + x * f.bytes, y_top + x, y_bottom + x,
                     u + x / 2, v + x / 2, alpha_top ? alpha_top + x : nullptr,
                     alpha_top ? alpha_bottom + x : nullptr, width - x);
}

// ((Y * 0x0101 * 16320) >> 16) + 32 of eight luma samples in 16-bit lanes. Y * 0x0101 * 16320 is
// Y * 64 * 65536 - Y * 64, so the shift gives Y * 64 - 1 for every Y but 0: max(64 Y + 31, 32).
inline v128_t scaled_luma(v128_t wide) {
  return wasm_i16x8_max(wasm_i16x8_add(wasm_i16x8_shl(wide, 6), wasm_i16x8_splat(31)),
                        wasm_i16x8_splat(32));
}

// The 16-bit values >> 6, clamped to bytes.
inline v128_t to_bytes(v128_t low, v128_t high) {
  return wasm_u8x16_narrow_i16x8(wasm_i16x8_shr(low, 6), wasm_i16x8_shr(high, 6));
}

// The channel at byte position kAt of a pixel of f.
template <int32_t kFormat, int32_t kAt>
inline v128_t at_position(v128_t r, v128_t g, v128_t b, v128_t a) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  if constexpr (f.r == kAt) return r;
  if constexpr (f.g == kAt) return g;
  if constexpr (f.b == kAt) return b;
  return a;
}

template <int32_t kFormat>
void i420_to_rgb_row_simd128(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                             const uint8_t* alpha, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const v128_t luma = wasm_v128_load(y + x);
    const v128_t yl = scaled_luma(wasm_u16x8_extend_low_u8x16(luma));
    const v128_t yh = scaled_luma(wasm_u16x8_extend_high_u8x16(luma));
    const v128_t bias = wasm_i16x8_splat(128);
    const v128_t cu = wasm_i16x8_sub(wasm_u16x8_load8x8(u + x / 2), bias);
    const v128_t cv = wasm_i16x8_sub(wasm_u16x8_load8x8(v + x / 2), bias);
    // One value a pixel: pixels 0-7 (low) and 8-15 (high).
    const v128_t ul = wasm_i16x8_shuffle(cu, cu, 0, 0, 1, 1, 2, 2, 3, 3);
    const v128_t uh = wasm_i16x8_shuffle(cu, cu, 4, 4, 5, 5, 6, 6, 7, 7);
    const v128_t vl = wasm_i16x8_shuffle(cv, cv, 0, 0, 1, 1, 2, 2, 3, 3);
    const v128_t vh = wasm_i16x8_shuffle(cv, cv, 4, 4, 5, 5, 6, 6, 7, 7);
    const auto times = [](v128_t c, int16_t k) { return wasm_i16x8_mul(c, wasm_i16x8_splat(k)); };
    const v128_t r = to_bytes(wasm_i16x8_add(yl, times(vl, 90)), wasm_i16x8_add(yh, times(vh, 90)));
    const v128_t g = to_bytes(wasm_i16x8_sub(yl, wasm_i16x8_add(times(ul, 22), times(vl, 46))),
                              wasm_i16x8_sub(yh, wasm_i16x8_add(times(uh, 22), times(vh, 46))));
    const v128_t b =
        to_bytes(wasm_i16x8_add(yl, times(ul, 113)), wasm_i16x8_add(yh, times(uh, 113)));
    const v128_t a = f.a >= 0 && alpha ? wasm_v128_load(alpha + x) : wasm_i8x16_splat(-1);
    const v128_t c0 = at_position<kFormat, 0>(r, g, b, a);
    const v128_t c1 = at_position<kFormat, 1>(r, g, b, a);
    const v128_t c2 = at_position<kFormat, 2>(r, g, b, a);
    const v128_t c3 = f.bytes == 4 ? at_position<kFormat, 3>(r, g, b, a) : a;
    const v128_t t0 =
        wasm_i8x16_shuffle(c0, c1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t t1 =
        wasm_i8x16_shuffle(c0, c1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t t2 =
        wasm_i8x16_shuffle(c2, c3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t t3 =
        wasm_i8x16_shuffle(c2, c3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    v128_t pixels[4] = {wasm_i16x8_shuffle(t0, t2, 0, 8, 1, 9, 2, 10, 3, 11),
                        wasm_i16x8_shuffle(t0, t2, 4, 12, 5, 13, 6, 14, 7, 15),
                        wasm_i16x8_shuffle(t1, t3, 0, 8, 1, 9, 2, 10, 3, 11),
                        wasm_i16x8_shuffle(t1, t3, 4, 12, 5, 13, 6, 14, 7, 15)};
    uint8_t* out = dst + x * f.bytes;
    if constexpr (f.bytes == 4) {
      for (int32_t k = 0; k < 4; ++k) wasm_v128_store(out + 16 * k, pixels[k]);
    } else {
      // Each store's last 4 bytes are written over by the next; the last store ends with the
      // step's pixels, its first 4 bytes those of the store before.
      for (int32_t k = 0; k < 3; ++k) {
        wasm_v128_store(out + 12 * k, wasm_i8x16_shuffle(pixels[k], pixels[k], 0, 1, 2, 4, 5, 6, 8,
                                                         9, 10, 12, 13, 14, 0, 0, 0, 0));
      }
      wasm_v128_store(out + 32, wasm_i8x16_shuffle(pixels[2], pixels[3], 10, 12, 13, 14, 16, 17, 18,
                                                   20, 21, 22, 24, 25, 26, 28, 29, 30));
    }
  }
  i420_to_rgb_row_c(kFormat, y + x, u + x / 2, v + x / 2, dst + x * f.bytes,
                    alpha ? alpha + x : nullptr, width - x);
}

template <int32_t... kFormats>
void fill(RgbI420Kernels* k, std::integer_sequence<int32_t, kFormats...>) {
  ((k->to_i420[kFormats] = rgb_to_i420_rows_simd128<kFormats>), ...);
  ((k->to_rgb[kFormats] = i420_to_rgb_row_simd128<kFormats>), ...);
}

}  // namespace

void init_rgb_i420_kernels_simd128(RgbI420Kernels* k) {
  fill(k, std::make_integer_sequence<int32_t, kPackedFormatCount>{});
}

}  // namespace sty::color
