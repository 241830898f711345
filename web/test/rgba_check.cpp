// The web module's RGBA conversions (web/rgba.cpp) against what the stylize tool does with libyuv:
// J420 conversion of the picture, its planes padded to multiples of 8 x 4 by repeating the last
// column and row, and back from the top-left of a padded frame; random pictures of odd and even
// sizes, every byte compared.
//   rgba_check   (exit status 0 when all agree)
#include <libyuv.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" void styweb_rgba_to_i420(const uint8_t* rgba, int32_t width, int32_t height, int32_t order,
                                    uint8_t* i420, int32_t frame_width, int32_t frame_height);
extern "C" void styweb_i420_to_rgba(const uint8_t* i420, int32_t frame_width, int32_t frame_height,
                                    uint8_t* rgba, int32_t width, int32_t height);

namespace {

// The tool's padding of one plane: the last column and row repeated into the margin.
void pad(const uint8_t* src, int width, int height, uint8_t* dst, int to_width, int to_height) {
  for (int y = 0; y < to_height; ++y)
    for (int x = 0; x < to_width; ++x)
      dst[y * to_width + x] = src[(y < height ? y : height - 1) * width + (x < width ? x : width - 1)];
}

}  // namespace

int main() {
  std::mt19937 rng(3);
  int checked = 0, differing = 0;
  for (int w : {1, 2, 7, 8, 14, 63, 640}) {
    for (int h : {1, 2, 3, 4, 6, 47}) {
      const int fw = (w + 7) / 8 * 8, fh = (h + 3) / 4 * 4;
      const int cw = (w + 1) / 2, ch = (h + 1) / 2;
      const size_t frame = static_cast<size_t>(fw) * fh * 3 / 2;
      std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4), ours(frame), theirs(frame);
      std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(static_cast<size_t>(cw) * ch), v(u.size());
      for (int order : {0, 1}) {  // RGBA, BGRA: libyuv's ABGR and ARGB
        for (auto& b : rgba) b = static_cast<uint8_t>(rng() >> 24);
        styweb_rgba_to_i420(rgba.data(), w, h, order, ours.data(), fw, fh);
        (order == 0 ? libyuv::ABGRToJ420 : libyuv::ARGBToJ420)(rgba.data(), w * 4, y.data(), w,
                                                               u.data(), cw, v.data(), cw, w, h);
        pad(y.data(), w, h, theirs.data(), fw, fh);
        pad(u.data(), cw, ch, theirs.data() + fw * fh, fw / 2, fh / 2);
        pad(v.data(), cw, ch, theirs.data() + fw * fh + (fw / 2) * (fh / 2), fw / 2, fh / 2);
        ++checked;
        if (ours != theirs) {
          ++differing;
          std::printf("RGBA to I420, %d x %d, order %d: differs\n", w, h, order);
        }
      }
      std::vector<uint8_t> i420(frame), back(rgba.size()), reference(rgba.size());
      for (auto& b : i420) b = static_cast<uint8_t>(rng() >> 24);
      styweb_i420_to_rgba(i420.data(), fw, fh, back.data(), w, h);
      libyuv::J420ToABGR(i420.data(), fw, i420.data() + fw * fh, fw / 2,
                         i420.data() + fw * fh + (fw / 2) * (fh / 2), fw / 2, reference.data(), w * 4,
                         w, h);
      ++checked;
      if (back != reference) {
        ++differing;
        std::printf("I420 to RGBA, %d x %d: differs\n", w, h);
      }
    }
  }
  std::printf("%d of %d conversions differ\n", differing, checked);
  return differing != 0;
}
