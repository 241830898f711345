// NEON RGB <-> I420 rows, 16 pixels a step, one instantiation per format: the structure loads and
// stores split and join the channels, the sums are formed in 16-bit lanes (their ranges are
// noted at the reference kernels).
#include <arm_neon.h>

#include <utility>

#include "color/rgb_i420.h"

namespace sty::color {
namespace {

constexpr int32_t kStep = 16;

struct Channels {
  uint8x16_t r, g, b, a;  // a: 255 for 3-byte formats
};

template <int32_t kFormat>
inline Channels load_channels(const uint8_t* p) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  if constexpr (f.bytes == 4) {
    const uint8x16x4_t v = vld4q_u8(p);
    return {v.val[f.r], v.val[f.g], v.val[f.b], v.val[f.a]};
  } else {
    const uint8x16x3_t v = vld3q_u8(p);
    return {v.val[f.r], v.val[f.g], v.val[f.b], vdupq_n_u8(255)};
  }
}

// (77 R + 150 G + 29 B + 128) >> 8 of eight pixels: at most 65408, exact in 16 bits.
inline uint8x8_t luma8(uint8x8_t r, uint8x8_t g, uint8x8_t b) {
  uint16x8_t sum = vmull_u8(r, vdup_n_u8(77));
  sum = vmlal_u8(sum, g, vdup_n_u8(150));
  sum = vmlal_u8(sum, b, vdup_n_u8(29));
  return vrshrn_n_u16(sum, 8);
}

inline uint8x16_t luma(const Channels& c) {
  return vcombine_u8(luma8(vget_low_u8(c.r), vget_low_u8(c.g), vget_low_u8(c.b)),
                     luma8(vget_high_u8(c.r), vget_high_u8(c.g), vget_high_u8(c.b)));
}

// The rounded average of the two rows, then of each pixel pair: eight block means.
inline uint16x8_t block_mean(uint8x16_t top, uint8x16_t bottom) {
  return vrshrq_n_u16(vpaddlq_u8(vrhaddq_u8(top, bottom)), 1);
}

// (0x8080 + p * first - q * second - s * third) >> 8: the sum stays within 511 ... 65281, so the
// part without the offset may wrap.
inline uint8x8_t chroma8(uint16x8_t p, uint16_t first, uint16x8_t q, uint16_t second, uint16x8_t s,
                         uint16_t third) {
  // Vector constants rather than scalar operands, which GCC builds anew in each step on ARMv7.
  uint16x8_t sum = vmulq_u16(p, vdupq_n_u16(first));
  sum = vmlsq_u16(sum, q, vdupq_n_u16(second));
  sum = vmlsq_u16(sum, s, vdupq_n_u16(third));
  return vaddhn_u16(sum, vdupq_n_u16(0x8080));
}

template <int32_t kFormat>
void rgb_to_i420_rows_neon(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                           uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                           uint8_t* alpha_bottom, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const Channels t = load_channels<kFormat>(top + x * f.bytes);
    const Channels b = load_channels<kFormat>(bottom + x * f.bytes);
    vst1q_u8(y_top + x, luma(t));
    vst1q_u8(y_bottom + x, luma(b));
    if constexpr (f.a >= 0) {
      if (alpha_top) {
        vst1q_u8(alpha_top + x, t.a);
        vst1q_u8(alpha_bottom + x, b.a);
      }
    }
    const uint16x8_t mr = block_mean(t.r, b.r);
    const uint16x8_t mg = block_mean(t.g, b.g);
    const uint16x8_t mb = block_mean(t.b, b.b);
    vst1_u8(u + x / 2, chroma8(mb, 127, mg, 84, mr, 43));
    vst1_u8(v + x / 2, chroma8(mr, 127, mg, 107, mb, 20));
  }
  rgb_to_i420_rows_c(kFormat, top + x * f.bytes, bottom + x * f.bytes, y_top + x, y_bottom + x,
                     u + x / 2, v + x / 2, alpha_top ? alpha_top + x : nullptr,
                     alpha_top ? alpha_bottom + x : nullptr, width - x);
}

// ((Y * 0x0101 * 16320) >> 16) + 32 of eight luma samples. Y * 0x0101 * 16320 is
// Y * 64 * 65536 - Y * 64, so the shift gives Y * 64 - 1 for every Y but 0: max(64 Y + 31, 32).
inline int16x8_t scaled_luma(uint8x8_t y) {
  const int16x8_t sixty_four_times = vreinterpretq_s16_u16(vshll_n_u8(y, 6));
  return vmaxq_s16(vaddq_s16(sixty_four_times, vdupq_n_s16(31)), vdupq_n_s16(32));
}

// The value >> 6, clamped to a byte, of both halves.
inline uint8x16_t to_bytes(int16x8_t low, int16x8_t high) {
  return vcombine_u8(vqshrun_n_s16(low, 6), vqshrun_n_s16(high, 6));
}

template <int32_t kFormat>
void i420_to_rgb_row_neon(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                          const uint8_t* alpha, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const uint8x16_t luma = vld1q_u8(y + x);
    const int16x8_t yl = scaled_luma(vget_low_u8(luma));
    const int16x8_t yh = scaled_luma(vget_high_u8(luma));
    const int16x8_t cu =
        vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(vld1_u8(u + x / 2))), vdupq_n_s16(128));
    const int16x8_t cv =
        vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(vld1_u8(v + x / 2))), vdupq_n_s16(128));
    const int16x8x2_t up = vzipq_s16(cu, cu);  // one value a pixel: pixels 0-7, 8-15
    const int16x8x2_t vp = vzipq_s16(cv, cv);
    // Vector constants again, as in chroma8.
    const auto times = [](int16x8_t c, int16_t k) { return vmulq_s16(c, vdupq_n_s16(k)); };
    const auto green = [&](int16x8_t yp, int16x8_t cu8, int16x8_t cv8) {
      return vsubq_s16(yp, vaddq_s16(times(cu8, 22), times(cv8, 46)));
    };
    const uint8x16_t r =
        to_bytes(vaddq_s16(yl, times(vp.val[0], 90)), vaddq_s16(yh, times(vp.val[1], 90)));
    const uint8x16_t g = to_bytes(green(yl, up.val[0], vp.val[0]), green(yh, up.val[1], vp.val[1]));
    const uint8x16_t b =
        to_bytes(vaddq_s16(yl, times(up.val[0], 113)), vaddq_s16(yh, times(up.val[1], 113)));
    uint8_t* out = dst + x * f.bytes;
    if constexpr (f.bytes == 4) {
      uint8x16x4_t pixels;
      pixels.val[f.r] = r;
      pixels.val[f.g] = g;
      pixels.val[f.b] = b;
      pixels.val[f.a] = alpha ? vld1q_u8(alpha + x) : vdupq_n_u8(255);
      vst4q_u8(out, pixels);
    } else {
      uint8x16x3_t pixels;
      pixels.val[f.r] = r;
      pixels.val[f.g] = g;
      pixels.val[f.b] = b;
      vst3q_u8(out, pixels);
    }
  }
  i420_to_rgb_row_c(kFormat, y + x, u + x / 2, v + x / 2, dst + x * f.bytes,
                    alpha ? alpha + x : nullptr, width - x);
}

template <int32_t... kFormats>
void fill(RgbI420Kernels* k, std::integer_sequence<int32_t, kFormats...>) {
  ((k->to_i420[kFormats] = rgb_to_i420_rows_neon<kFormats>), ...);
  ((k->to_rgb[kFormats] = i420_to_rgb_row_neon<kFormats>), ...);
}

}  // namespace

void init_rgb_i420_kernels_neon(RgbI420Kernels* k) {
  fill(k, std::make_integer_sequence<int32_t, kPackedFormatCount>{});
}

}  // namespace sty::color
