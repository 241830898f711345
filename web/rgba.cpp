// RGBA pictures to and from I420 for the web module, with the full-range BT.601 (JPEG) matrix and
// the same integer rounding as the stylize tool's conversions (libyuv's J420 on x86), so a photo
// stylized in a browser gives the tool's bytes. Width and height are even; rows are packed.
#include <cstdint>

namespace {

constexpr int kRgbaBytes = 4;

uint8_t average(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

uint8_t luma(int r, int g, int b) { return static_cast<uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8); }
uint8_t blue_difference(int r, int g, int b) {
  return static_cast<uint8_t>((127 * b - 84 * g - 43 * r + 0x8080) >> 8);
}
uint8_t red_difference(int r, int g, int b) {
  return static_cast<uint8_t>((127 * r - 107 * g - 20 * b + 0x8080) >> 8);
}

uint8_t clamp_shifted(int value) {
  const int v = value >> 6;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

extern "C" {

// rgba: width * height pixels, bytes R, G, B, A (order 0) or B, G, R, A (order 1); alpha is ignored.
// i420: width * height * 3 / 2 bytes. Each chroma sample comes from its 2 x 2 block, averaged as
// two rounded pairs of rows and then the two columns.
__attribute__((visibility("default"))) void styweb_rgba_to_i420(const uint8_t* rgba, uint8_t* i420,
                                                                int32_t width, int32_t height,
                                                                int32_t order) {
  const int r_at = order == 1 ? 2 : 0, b_at = order == 1 ? 0 : 2;
  uint8_t* y_plane = i420;
  uint8_t* u_plane = i420 + width * height;
  uint8_t* v_plane = u_plane + (width / 2) * (height / 2);
  const int stride = width * kRgbaBytes;
  for (int j = 0; j < height; ++j) {
    const uint8_t* row = rgba + j * stride;
    for (int i = 0; i < width; ++i, row += kRgbaBytes)
      y_plane[j * width + i] = luma(row[r_at], row[1], row[b_at]);
  }
  for (int j = 0; j < height / 2; ++j) {
    const uint8_t* top = rgba + 2 * j * stride;
    const uint8_t* bottom = top + stride;
    for (int i = 0; i < width / 2; ++i, top += 2 * kRgbaBytes, bottom += 2 * kRgbaBytes) {
      uint8_t mean[3];
      for (int c = 0; c < 3; ++c)
        mean[c] = average(average(top[c], bottom[c]), average(top[c + kRgbaBytes], bottom[c + kRgbaBytes]));
      const int r = mean[r_at], g = mean[1], b = mean[b_at];
      u_plane[j * (width / 2) + i] = blue_difference(r, g, b);
      v_plane[j * (width / 2) + i] = red_difference(r, g, b);
    }
  }
}

// i420 (width * height * 3 / 2 bytes) to width * height RGBA pixels with alpha 255; every pixel
// of a 2 x 2 block takes that block's chroma. 6-bit fixed point: Y scaled by 16320 / 65536 * 257,
// U and V by 113 (blue), 22 and 46 (green), 90 (red).
__attribute__((visibility("default"))) void styweb_i420_to_rgba(const uint8_t* i420, uint8_t* rgba,
                                                                int32_t width, int32_t height) {
  const uint8_t* y_plane = i420;
  const uint8_t* u_plane = i420 + width * height;
  const uint8_t* v_plane = u_plane + (width / 2) * (height / 2);
  for (int j = 0; j < height; ++j) {
    uint8_t* out = rgba + j * width * kRgbaBytes;
    for (int i = 0; i < width; ++i, out += kRgbaBytes) {
      const int chroma = (j / 2) * (width / 2) + i / 2;
      const int y = static_cast<int>((static_cast<uint32_t>(y_plane[j * width + i]) * 0x0101u * 16320u) >> 16) + 32;
      const int u = u_plane[chroma] - 128, v = v_plane[chroma] - 128;
      out[0] = clamp_shifted(y + 90 * v);
      out[1] = clamp_shifted(y - (22 * u + 46 * v));
      out[2] = clamp_shifted(y + 113 * u);
      out[3] = 255;
    }
  }
}

}  // extern "C"
