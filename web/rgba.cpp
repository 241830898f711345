// RGBA pictures to and from I420 for the web module, the way the stylize tool does it: the
// full-range BT.601 (JPEG) matrix with libyuv's integer rounding on x86 (its J420 conversions), and
// a picture whose sides are not multiples of 8 and 4 padded by repeating its last column and row of
// each plane, the cartoon cut back to the picture. So a photo stylized in a browser gives the
// tool's bytes. Rows are packed.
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

int min(int a, int b) { return a < b ? a : b; }

}  // namespace

extern "C" {

// rgba: width * height pixels, bytes R, G, B, A (order 0) or B, G, R, A (order 1); alpha is ignored.
// i420: a frame_width x frame_height frame (frame_width >= width, frame_height >= height, both
// even). Each chroma sample comes from its 2 x 2 block (two rounded averages of the rows, then of
// the columns; a block cut by the picture's last odd column or row averages what it has); then the
// margins of every plane repeat its last column and row.
__attribute__((visibility("default"))) void styweb_rgba_to_i420(const uint8_t* rgba, int32_t width,
                                                                int32_t height, int32_t order,
                                                                uint8_t* i420, int32_t frame_width,
                                                                int32_t frame_height) {
  const int r_at = order == 1 ? 2 : 0, b_at = order == 1 ? 0 : 2;
  const int stride = width * kRgbaBytes;
  const int chroma_width = (width + 1) / 2, chroma_height = (height + 1) / 2;
  const int frame_chroma_width = frame_width / 2, frame_chroma_height = frame_height / 2;
  uint8_t* y_plane = i420;
  uint8_t* u_plane = i420 + frame_width * frame_height;
  uint8_t* v_plane = u_plane + frame_chroma_width * frame_chroma_height;
  for (int j = 0; j < frame_height; ++j) {
    const uint8_t* row = rgba + min(j, height - 1) * stride;
    uint8_t* out = y_plane + j * frame_width;
    for (int i = 0; i < frame_width; ++i) {
      const uint8_t* p = row + min(i, width - 1) * kRgbaBytes;
      out[i] = luma(p[r_at], p[1], p[b_at]);
    }
  }
  for (int j = 0; j < frame_chroma_height; ++j) {
    const int cj = min(j, chroma_height - 1);
    const uint8_t* top = rgba + 2 * cj * stride;
    const uint8_t* bottom = 2 * cj + 1 < height ? top + stride : top;
    for (int i = 0; i < frame_chroma_width; ++i) {
      const int ci = min(i, chroma_width - 1);
      const int left = 2 * ci * kRgbaBytes;
      const int right = 2 * ci + 1 < width ? left + kRgbaBytes : left;
      uint8_t mean[3];
      for (int c = 0; c < 3; ++c)
        mean[c] = average(average(top[left + c], bottom[left + c]),
                          average(top[right + c], bottom[right + c]));
      const int r = mean[r_at], g = mean[1], b = mean[b_at];
      u_plane[j * frame_chroma_width + i] = blue_difference(r, g, b);
      v_plane[j * frame_chroma_width + i] = red_difference(r, g, b);
    }
  }
}

// The top-left width x height pixels of the frame_width x frame_height I420 frame to RGBA with
// alpha 255; every pixel of a 2 x 2 block takes that block's chroma. 6-bit fixed point: Y scaled by
// 16320 / 65536 * 257, U and V by 113 (blue), 22 and 46 (green), 90 (red).
__attribute__((visibility("default"))) void styweb_i420_to_rgba(const uint8_t* i420, int32_t frame_width,
                                                                int32_t frame_height, uint8_t* rgba,
                                                                int32_t width, int32_t height) {
  const uint8_t* y_plane = i420;
  const uint8_t* u_plane = i420 + frame_width * frame_height;
  const uint8_t* v_plane = u_plane + (frame_width / 2) * (frame_height / 2);
  for (int j = 0; j < height; ++j) {
    uint8_t* out = rgba + j * width * kRgbaBytes;
    for (int i = 0; i < width; ++i, out += kRgbaBytes) {
      const int chroma = (j / 2) * (frame_width / 2) + i / 2;
      const int y = static_cast<int>((static_cast<uint32_t>(y_plane[j * frame_width + i]) * 0x0101u * 16320u) >> 16) + 32;
      const int u = u_plane[chroma] - 128, v = v_plane[chroma] - 128;
      out[0] = clamp_shifted(y + 90 * v);
      out[1] = clamp_shifted(y - (22 * u + 46 * v));
      out[2] = clamp_shifted(y + 113 * u);
      out[3] = 255;
    }
  }
}

}  // extern "C"
