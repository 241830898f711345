// Enlargement of the painted reduced frame by 2 or 4: separable truncating blends.
#include "resample/enlarge.h"

#include <cstddef>
#include <cstring>

#include "base/cpu.h"
#include "base/kernel_table.h"
#include "stylizeTamro/resample.h"

namespace sty::resample {

void enlarge_row_c(const uint8_t* in, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i + 1 < count; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = half_blend(in[i], in[i + 1]);
  }
  out[2 * count - 2] = out[2 * count - 1] = in[count - 1];
}

void enlarge_pairs_row_c(const uint8_t* in, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i + 1 < count; ++i) {
    for (int32_t c = 0; c < 2; ++c) {
      out[4 * i + c] = in[2 * i + c];
      out[4 * i + 2 + c] = half_blend(in[2 * i + c], in[2 * i + 2 + c]);
    }
  }
  for (int32_t c = 0; c < 2; ++c)
    out[4 * count - 4 + c] = out[4 * count - 2 + c] = in[2 * count - 2 + c];
}

void half_blend_row_c(const uint8_t* upper, const uint8_t* lower, uint8_t* out, ptrdiff_t bytes) {
  for (ptrdiff_t c = 0; c < bytes; ++c) out[c] = half_blend(upper[c], lower[c]);
}

void init_enlarge_kernels(EnlargeKernels* k, uint32_t cpu_flags) {
  k->enlarge_row = enlarge_row_c;
  k->enlarge_pairs_row = enlarge_pairs_row_c;
  k->half_blend_row = half_blend_row_c;
#if STY_HAVE_SSE2
  if (cpu_flags & kCpuSse2) init_enlarge_kernels_sse2(k);
#endif
#if STY_HAVE_NEON
  if (cpu_flags & kCpuNeon) init_enlarge_kernels_neon(k);
#endif
#if STY_HAVE_SIMD128
  if (cpu_flags & kCpuSimd128) init_enlarge_kernels_simd128(k);
#endif
  (void)cpu_flags;
}

const EnlargeKernels& enlarge_kernels() {
  return KernelTable<EnlargeKernels, init_enlarge_kernels>::get();
}

}  // namespace sty::resample

namespace {

using sty::resample::half_blend;

// Each term is shifted on its own, so the blends truncate twice and never exceed 254: no clamp.
inline uint8_t three_quarter_blend(int32_t a, int32_t b) {
  return static_cast<uint8_t>((a >> 1) + (a >> 2) + (b >> 2));
}

// The sample k of kFactor steps from a towards b (k = 0 is a itself), along a row or a column.
// Factor 2 has its own row kernels.
template <int32_t kFactor>
inline uint8_t blend_at(int32_t k, uint8_t a, uint8_t b) {
  static_assert(kFactor == 4);
  switch (k) {
    case 0:
      return a;
    case 1:
      return three_quarter_blend(a, b);
    case 2:
      return half_blend(a, b);
    default:
      return three_quarter_blend(b, a);
  }
}

// Enlarges a plane of small_width x small_height samples of kBytes bytes to width x height; the two
// bytes of a chroma pair blend only with their own kind. Reduced row r lands on row kShift + r * f
// and reduced column i on column i * f. The vertical pass works in place, reading only the rows
// the horizontal pass wrote. On sizes that are not multiples of f, the columns and rows past the
// last reduced sample repeat it, so every sample of the plane is written.
template <int32_t kShift, int32_t kBytes>
void enlarge_plane(const uint8_t* src, int32_t small_width, int32_t small_height, uint8_t* dst,
                   int32_t width, int32_t height) {
  constexpr int32_t kFactor = 1 << kShift;
  if (small_width < 1 || small_height < 1) return;
  const ptrdiff_t small_row_bytes = static_cast<ptrdiff_t>(small_width) * kBytes;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * kBytes;
  const auto row = [&](int32_t y) { return dst + y * row_bytes; };

  for (int32_t r = 0; r < small_height; ++r) {
    const uint8_t* in = src + r * small_row_bytes;
    uint8_t* out = row(kShift + r * kFactor);
    for (int32_t i = 0; i + 1 < small_width; ++i) {
      for (int32_t c = 0; c < kBytes; ++c) {
        const uint8_t a = in[i * kBytes + c];
        const uint8_t b = in[(i + 1) * kBytes + c];
        for (int32_t k = 0; k < kFactor; ++k)
          out[(i * kFactor + k) * kBytes + c] = blend_at<kFactor>(k, a, b);
      }
    }
    const uint8_t* last = in + (small_width - 1) * kBytes;
    for (int32_t x = (small_width - 1) * kFactor; x < width; ++x)
      std::memcpy(out + x * kBytes, last, kBytes);
  }

  for (int32_t r = 0; r + 1 < small_height; ++r) {
    const uint8_t* upper = row(kShift + r * kFactor);
    const uint8_t* lower = row(kShift + (r + 1) * kFactor);
    for (int32_t k = 1; k < kFactor; ++k) {
      uint8_t* out = row(kShift + r * kFactor + k);
      for (ptrdiff_t c = 0; c < row_bytes; ++c) out[c] = blend_at<kFactor>(k, upper[c], lower[c]);
    }
  }
  const size_t copy_bytes = static_cast<size_t>(row_bytes);
  for (int32_t y = 0; y < kShift; ++y) std::memcpy(row(y), row(kShift), copy_bytes);
  const int32_t last_row = kShift + (small_height - 1) * kFactor;
  for (int32_t y = last_row + 1; y < height; ++y) std::memcpy(row(y), row(last_row), copy_bytes);
}

// enlarge_plane for factor 2 through the row kernels: row 2r + 1 takes reduced row r, and the row
// above it is blended as soon as both its neighbours are there, while they are still in cache.
template <int32_t kBytes>
void enlarge_plane_by_2(const uint8_t* src, int32_t small_width, int32_t small_height, uint8_t* dst,
                        int32_t width, int32_t height) {
  if (small_width < 1 || small_height < 1) return;
  const sty::resample::EnlargeKernels& k = sty::resample::enlarge_kernels();
  const auto enlarge_row = kBytes == 1 ? k.enlarge_row : k.enlarge_pairs_row;
  const ptrdiff_t small_row_bytes = static_cast<ptrdiff_t>(small_width) * kBytes;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * kBytes;
  const auto row = [&](int32_t y) { return dst + y * row_bytes; };
  for (int32_t r = 0; r < small_height; ++r) {
    uint8_t* out = row(1 + 2 * r);
    enlarge_row(src + r * small_row_bytes, out, small_width);
    for (ptrdiff_t c = 2 * small_row_bytes; c < row_bytes; ++c) out[c] = out[c - kBytes];
    if (r > 0) k.half_blend_row(row(2 * r - 1), out, row(2 * r), row_bytes);
  }
  const size_t copy_bytes = static_cast<size_t>(row_bytes);
  std::memcpy(row(0), row(1), copy_bytes);
  const int32_t last_row = 1 + (small_height - 1) * 2;
  for (int32_t y = last_row + 1; y < height; ++y) std::memcpy(row(y), row(last_row), copy_bytes);
}

// Factor 1 is a plain copy, and factors of 8 and more have no blend scheme: every output sample
// repeats the reduced sample of its block (the last one past a size that is not a multiple of f).
template <int32_t kBytes>
void replicate_plane(const uint8_t* src, int32_t small_width, int32_t small_height, uint8_t* dst,
                     int32_t width, int32_t height, int32_t shift) {
  if (small_width < 1 || small_height < 1) return;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t r = (y >> shift) < small_height ? (y >> shift) : small_height - 1;
    const uint8_t* in = src + static_cast<ptrdiff_t>(r) * small_width * kBytes;
    uint8_t* out = dst + static_cast<ptrdiff_t>(y) * width * kBytes;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t i = (x >> shift) < small_width ? (x >> shift) : small_width - 1;
      std::memcpy(out + x * kBytes, in + i * kBytes, kBytes);
    }
  }
}

template <int32_t kBytes>
void enlarge(const StylizationModel* style, const uint8_t* src, uint8_t* dst, int32_t width,
             int32_t height) {
  const int32_t shift = style->scaleShift;
  if (shift < 0) return;
  const int32_t small_width = width >> shift;
  const int32_t small_height = height >> shift;
  switch (shift) {
    case 1:
      enlarge_plane_by_2<kBytes>(src, small_width, small_height, dst, width, height);
      break;
    case 2:
      enlarge_plane<2, kBytes>(src, small_width, small_height, dst, width, height);
      break;
    default:
      replicate_plane<kBytes>(src, small_width, small_height, dst, width, height, shift);
  }
}

void magnify(const StylizationModel* style, uint8_t* out) {
  if (style->smallWidth < 1 || style->smallHeight < 1) return;
  const int32_t small_size = style->smallWidth * style->smallHeight;
  if (style->scaleShift == 0) {
    std::memcpy(out, style->paintedFrame, static_cast<size_t>((small_size * 3) >> 1));
    return;
  }
  CS_EnlargeOnechannel(style, style->paintedFrame, out);
  // The chroma plane goes where NV21 puts it, after the full luma plane; on sizes made of whole
  // groups of 2f pixels that is also (small_size << 2 * scaleShift).
  CS_EnlargeVUchannel(style, style->paintedFrame + small_size, out + style->width * style->height);
}

}  // namespace

void CS_MagnifyData(const StylizationModel* style, uint8_t* out) { magnify(style, out); }

void CS_MagnifyData_Qcif(const StylizationModel* style, uint8_t* out) { magnify(style, out); }

void CS_EnlargeOnechannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst) {
  enlarge<1>(style, src, dst, style->width, style->height);
}

void CS_EnlargeVUchannel(const StylizationModel* style, const uint8_t* src, uint8_t* dst) {
  enlarge<2>(style, src, dst, style->width / 2, style->height / 2);
}
