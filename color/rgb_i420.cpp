// Packed RGB pictures to and from I420: the reference kernels and the band drivers.
#include "color/rgb_i420.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "base/workers.h"

namespace sty::color {
namespace {

// A tie rounds up: 0 and 1 give 1. The sum is formed as an int, so 255 + 255 + 1 does not wrap.
uint8_t average(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

// Takes a value in 64ths, as i420_to_rgb_row_ref builds it. The shift rounds down, so a negative
// sum stays negative and ends at 0, while 30702 becomes 479 and ends at 255.
uint8_t clamp_shifted(int32_t value) {
  const int32_t v = value >> 6;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The cast comes before the multiplication, so the offset of a far row is not limited to 32 bits.
uint8_t* row_of(uint8_t* plane, int32_t stride, int32_t r) {
  return plane + static_cast<ptrdiff_t>(r) * stride;
}

const uint8_t* row_of(const uint8_t* plane, int32_t stride, int32_t r) {
  return plane + static_cast<ptrdiff_t>(r) * stride;
}

// The samples past a row's last repeat it up to the frame's side.
void pad_row(uint8_t* row, int32_t width, int32_t to_width) {
  // Needs width >= 1 and to_width >= width: a negative difference would turn into a huge size.
  // Equal widths write nothing.
  std::memset(row + width, row[width - 1], static_cast<size_t>(to_width - width));
}

// Takes two rows per call because one chroma sample covers a 2x2 block. bottom may be the same row
// as top, which is how an odd last row is passed in.
template <int32_t kFormat>
void rgb_to_i420_rows_ref(const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                          uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                          uint8_t* alpha_bottom, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  // At most 65408 before the shift: 16 unsigned bits hold it.
  const auto luma = [&](const uint8_t* p) {
    // The weights add up to 256, so grey keeps its level: 200 gives (51200 + 128) >> 8 = 200.
    return static_cast<uint8_t>((77 * p[f.r] + 150 * p[f.g] + 29 * p[f.b] + 128) >> 8);
  };
  // Only alpha_top is tested, so a caller passing it must pass a valid alpha_bottom too.
  const bool copy_alpha = f.a >= 0 && alpha_top;
  for (int32_t x = 0; x < width; ++x) {
    y_top[x] = luma(top + x * f.bytes);
    y_bottom[x] = luma(bottom + x * f.bytes);
    if (copy_alpha) {
      alpha_top[x] = top[x * f.bytes + f.a];
      alpha_bottom[x] = bottom[x * f.bytes + f.a];
    }
  }
  for (int32_t i = 0; 2 * i < width; ++i) {
    const int32_t left = 2 * i * f.bytes;
    // In an odd width the last column pairs with itself: with width 5, i = 2 reads pixel 4 twice.
    const int32_t right = 2 * i + 1 < width ? left + f.bytes : left;
    const auto mean = [&](int32_t c) {
      // Each column is averaged first, then the two results, rounding up both times. Pixels 0, 0,
      // 0, 1 therefore give 1, not the 0 of a single rounded mean, and averaging along the rows
      // first can give a different result.
      return average(average(top[left + c], bottom[left + c]),
                     average(top[right + c], bottom[right + c]));
    };
    const int32_t r = mean(f.r), g = mean(f.g), b = mean(f.b);
    // Sums within -32385 ... 32385: with 0x8080 they are never negative.
    u[i] = static_cast<uint8_t>((127 * b - 84 * g - 43 * r + 0x8080) >> 8);
    // Both sets of chroma weights add up to 0, so grey gives 0x8080 >> 8 = 128. The constant is
    // that centre, 128 * 256, plus 128 for rounding.
    v[i] = static_cast<uint8_t>((127 * r - 107 * g - 20 * b + 0x8080) >> 8);
  }
}

template <int32_t kFormat>
void i420_to_rgb_row_ref(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                         const uint8_t* alpha, int32_t width) {
  constexpr PackedFormat f = kPackedFormats[kFormat];
  for (int32_t x = 0; x < width; ++x, dst += f.bytes) {
    // Luma in 6 fractional bits, a hair under y * 64: at most 16319 + 32. The sums below stay
    // within -14432 ... 30702: 16 signed bits hold them.
    const int32_t yp = static_cast<int32_t>((uint32_t{y[x]} * 0x0101u * 16320u) >> 16) + 32;
    // Two neighbouring pixels share a chroma sample. At the neutral 128 both differences are 0 and
    // luma passes through: y = 128 gives 8191 + 32 = 8223, and 8223 >> 6 = 128.
    const int32_t cu = u[x >> 1] - 128, cv = v[x >> 1] - 128;
    // The chroma weights are in 64ths, like yp: cv = 100 adds 9000, about 140 levels of this
    // channel.
    dst[f.r] = clamp_shifted(yp + 90 * cv);
    dst[f.g] = clamp_shifted(yp - (22 * cu + 46 * cv));
    dst[f.b] = clamp_shifted(yp + 113 * cu);
    // Without an alpha row the pixel is written opaque.
    if (f.a >= 0) dst[f.a] = alpha ? alpha[x] : 255;
  }
}

// Instantiates both kernels for each format number and stores them at that index, so a format
// value selects its function directly.
template <int32_t... kFormats>
constexpr RgbI420Kernels references(std::integer_sequence<int32_t, kFormats...>) {
  RgbI420Kernels k{};
  ((k.to_i420[kFormats] = rgb_to_i420_rows_ref<kFormats>), ...);
  ((k.to_rgb[kFormats] = i420_to_rgb_row_ref<kFormats>), ...);
  return k;
}

// Made at compile time: the other instruction sets' kernels finish their rows with it, whether or
// not a table has been filled.
constexpr RgbI420Kernels kReferences =
    references(std::make_integer_sequence<int32_t, kPackedFormatCount>{});

}  // namespace

// format is a plain table index and must lie within 0 ... kPackedFormatCount - 1.
void rgb_to_i420_rows_c(int32_t format, const uint8_t* top, const uint8_t* bottom, uint8_t* y_top,
                        uint8_t* y_bottom, uint8_t* u, uint8_t* v, uint8_t* alpha_top,
                        uint8_t* alpha_bottom, int32_t width) {
  kReferences.to_i420[format](top, bottom, y_top, y_bottom, u, v, alpha_top, alpha_bottom, width);
}

void i420_to_rgb_row_c(int32_t format, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                       uint8_t* dst, const uint8_t* alpha, int32_t width) {
  kReferences.to_rgb[format](y, u, v, dst, alpha, width);
}

void init_rgb_i420_kernels(RgbI420Kernels* k, uint32_t cpu_flags) {
  *k = kReferences;
#if STY_HAVE_AVX2
  // Runs after the copy of the references, so any entry this call leaves alone still has a working
  // function.
  if (cpu_flags & kCpuAvx2) init_rgb_i420_kernels_avx2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_rgb_i420_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_rgb_i420_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const RgbI420Kernels& rgb_i420_kernels() {
  return KernelTable<RgbI420Kernels, init_rgb_i420_kernels>::get();
}

// Work is divided by chroma rows, which keeps the two luma rows that share one in the same call.
// The frame must have even sides no smaller than the picture's, and each p from 0 to parts - 1 has
// to run for it to be complete.
void rgb_to_i420_part(const PackedPicture& picture, const I420Planes& frame, int32_t frame_width,
                      int32_t frame_height, uint8_t* alpha, int32_t p, int32_t parts) {
  const RgbToI420RowsFn convert = rgb_i420_kernels().to_i420[picture.format];
  const int32_t w = picture.width, h = picture.height;
  // Rounded up so that an odd last column or row still gets chroma: a 5x7 picture has 3x4 samples.
  const int32_t chroma_width = (w + 1) / 2, chroma_height = (h + 1) / 2;
  const int32_t frame_chroma_width = frame_width / 2;
  const Band band = band_of(chroma_height, parts, p);
  for (int32_t j = band.first; j < band.last; ++j) {
    const uint8_t* top = row_of(picture.data, picture.stride, 2 * j);
    // With h = 7, j = 3 covers rows 6 and 7; row 7 does not exist, so row 6 is read twice.
    const uint8_t* bottom = 2 * j + 1 < h ? top + picture.stride : top;
    uint8_t* y_top = row_of(frame.y, frame.y_stride, 2 * j);
    uint8_t* y_bottom = y_top + frame.y_stride;  // within the frame: its height is even
    uint8_t* u = row_of(frame.u, frame.uv_stride, j);
    uint8_t* v = row_of(frame.v, frame.uv_stride, j);
    // An odd last row's alpha goes to the plane's last row twice.
    uint8_t* alpha_top = alpha ? row_of(alpha, w, 2 * j) : nullptr;
    // The alpha plane has the picture's size, not the frame's: its rows are w bytes apart and
    // there is no row h to write.
    uint8_t* alpha_bottom = alpha && 2 * j + 1 < h ? alpha_top + w : alpha_top;
    convert(top, bottom, y_top, y_bottom, u, v, alpha_top, alpha_bottom, w);
    // Padding has to follow the conversion, since it repeats the last sample just written.
    pad_row(y_top, w, frame_width);
    pad_row(y_bottom, w, frame_width);
    pad_row(u, chroma_width, frame_chroma_width);
    pad_row(v, chroma_width, frame_chroma_width);
  }
  // The last band holds the last chroma row, and so the rows the margin repeats.
  if (p != parts - 1) return;
  // This row is already padded to the frame's width, so copying it also fills the corner of the
  // margin. For h = 7 the copies start at row 8, as the loop wrote row 7.
  const uint8_t* last_y = row_of(frame.y, frame.y_stride, h - 1);
  for (int32_t r = 2 * chroma_height; r < frame_height; ++r) {
    std::memcpy(row_of(frame.y, frame.y_stride, r), last_y, static_cast<size_t>(frame_width));
  }
  for (uint8_t* plane : {frame.u, frame.v}) {
    const uint8_t* last = row_of(plane, frame.uv_stride, chroma_height - 1);
    for (int32_t r = chroma_height; r < frame_height / 2; ++r) {
      std::memcpy(row_of(plane, frame.uv_stride, r), last, static_cast<size_t>(frame_chroma_width));
    }
  }
}

// Bands are counted in picture rows here: two bands may read the same chroma row, but each output
// row is written from its own r alone.
void i420_to_rgb_part(const I420Planes& frame, uint8_t* data, int32_t stride, int32_t width,
                      int32_t height, int32_t format, const uint8_t* alpha, int32_t p,
                      int32_t parts) {
  const I420ToRgbRowFn convert = rgb_i420_kernels().to_rgb[format];
  const Band band = band_of(height, parts, p);
  for (int32_t r = band.first; r < band.last; ++r) {
    convert(row_of(frame.y, frame.y_stride, r), row_of(frame.u, frame.uv_stride, r >> 1),
            row_of(frame.v, frame.uv_stride, r >> 1), row_of(data, stride, r),
            alpha ? row_of(alpha, width, r) : nullptr, width);
  }
}

}  // namespace sty::color
