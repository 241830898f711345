// The web module's RGBA conversions (web/rgba.cpp) against libyuv's full-range (J420) conversions
// that the stylize tool uses, on random pictures of several sizes: every byte must agree.
//   rgba_check   (exit status 0 when all agree)
#include <libyuv.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" void styweb_rgba_to_i420(const uint8_t* rgba, uint8_t* i420, int32_t width, int32_t height,
                                    int32_t order);
extern "C" void styweb_i420_to_rgba(const uint8_t* i420, uint8_t* rgba, int32_t width, int32_t height);

int main() {
  std::mt19937 rng(3);
  int differing = 0;
  for (int w : {2, 8, 14, 64, 640}) {
    for (int h : {2, 4, 6, 48}) {
      const int luma = w * h, chroma = luma / 4;
      std::vector<uint8_t> rgba(luma * 4), ours(luma * 3 / 2), theirs(luma * 3 / 2);
      for (int order : {0, 1}) {  // RGBA, BGRA: libyuv's ABGR and ARGB
        for (auto& b : rgba) b = static_cast<uint8_t>(rng() >> 24);
        styweb_rgba_to_i420(rgba.data(), ours.data(), w, h, order);
        (order == 0 ? libyuv::ABGRToJ420 : libyuv::ARGBToJ420)(
            rgba.data(), w * 4, theirs.data(), w, theirs.data() + luma, w / 2,
            theirs.data() + luma + chroma, w / 2, w, h);
        if (ours != theirs) {
          ++differing;
          std::printf("RGBA to I420, %d x %d, order %d: differs\n", w, h, order);
        }
      }
      std::vector<uint8_t> i420(luma * 3 / 2), back(luma * 4), reference(luma * 4);
      for (auto& b : i420) b = static_cast<uint8_t>(rng() >> 24);
      styweb_i420_to_rgba(i420.data(), back.data(), w, h);
      libyuv::J420ToABGR(i420.data(), w, i420.data() + luma, w / 2, i420.data() + luma + chroma, w / 2,
                         reference.data(), w * 4, w, h);
      if (back != reference) {
        ++differing;
        std::printf("I420 to RGBA, %d x %d: differs\n", w, h);
      }
    }
  }
  std::printf("%d of 60 conversions differ\n", differing);
  return differing != 0;
}
