// Box-filter reduction of a semi-planar 4:2:0 frame by a power of two, for the host application.
#include <cstddef>
#include <cstring>

#include "stylizeTamro/resample.h"

namespace {

// A block of 4^11 samples of 255 still sums within 32 bits; larger blocks have no meaning here.
constexpr int32_t kMaxShift = 11;

// Truncated mean of every 2^shift x 2^shift block of samples of kBytes bytes, each byte position on
// its own. Input columns and rows past the last whole block take part in none.
template <int32_t kBytes>
void average_plane(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t shift) {
  if (shift < 0 || shift > kMaxShift) return;
  const int32_t block = 1 << shift;
  const int32_t out_width = width >> shift;
  const int32_t out_height = height >> shift;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(width) * kBytes;
  for (int32_t j = 0; j < out_height; ++j) {
    for (int32_t i = 0; i < out_width; ++i) {
      int32_t sum[kBytes] = {};
      const uint8_t* corner =
          src + j * block * row_bytes + static_cast<ptrdiff_t>(i) * block * kBytes;
      for (int32_t y = 0; y < block; ++y) {
        const uint8_t* in = corner + y * row_bytes;
        for (int32_t x = 0; x < block * kBytes; x += kBytes) {
          for (int32_t c = 0; c < kBytes; ++c) sum[c] += in[x + c];
        }
      }
      uint8_t* out = dst + (static_cast<ptrdiff_t>(j) * out_width + i) * kBytes;
      // The sums are never negative, so the shift is the truncating division by the block area.
      for (int32_t c = 0; c < kBytes; ++c) out[c] = static_cast<uint8_t>(sum[c] >> (2 * shift));
    }
  }
}

}  // namespace

void CS_ResizeYUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                      int32_t shift) {
  if (width < 1 || height < 1 || shift < 0 || shift > kMaxShift) return;
  const int32_t size = width * height;
  if (shift == 0) {
    std::memcpy(dst, src, static_cast<size_t>((size * 3) >> 1));
    return;
  }
  CS_AverageYdata(src, width, height, dst, shift);
  CS_AverageUVdata(src + size, width >> 1, height >> 1, dst + (size >> (2 * shift)), shift);
}

void CS_AverageYdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                     int32_t shift) {
  average_plane<1>(src, width, height, dst, shift);
}

void CS_AverageUVdata(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                      int32_t shift) {
  average_plane<2>(src, width, height, dst, shift);
}
