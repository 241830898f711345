#include "pictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sty::test {
namespace {

constexpr size_t kMargin = 48;  // guard bytes before and after the planes

// Calls f(u sample, v sample, index in a packed chroma plane) for every chroma sample of d.
template <typename F>
void for_each_chroma(const StyImage& d, const F& f) {
  const int cw = chroma_side(d.width), ch = chroma_side(d.height);
  for (int r = 0; r < ch; ++r) {
    for (int i = 0; i < cw; ++i) {
      const size_t at =
          static_cast<size_t>(r) * d.uv_stride + static_cast<size_t>(i) * d.uv_pixel_stride;
      f(d.u + at, d.v + at, static_cast<size_t>(r) * cw + i);
    }
  }
}

}  // namespace

Picture make_picture(const Layout& l, int w, int h) {
  Picture p;
  const int y_stride = w + l.y_pad;
  const int uv_stride = chroma_side(w) * l.pixel_stride + l.uv_pad;
  const size_t y_size = static_cast<size_t>(y_stride) * h;
  const size_t uv_plane = static_cast<size_t>(uv_stride) * chroma_side(h);
  const bool two_planes = l.pixel_stride == 1 || l.apart;
  p.bytes.assign(kMargin + y_size + (two_planes ? 2 : 1) * uv_plane + kMargin, kGuard);
  uint8_t* y = p.bytes.data() + kMargin;
  uint8_t* first = y + y_size;
  uint8_t* second = two_planes ? first + uv_plane : first + 1;
  StyImage& d = p.image;
  d.width = w;
  d.height = h;
  d.y = y;
  d.u = l.v_first ? second : first;
  d.v = l.v_first ? first : second;
  d.y_stride = y_stride;
  d.uv_stride = uv_stride;
  d.uv_pixel_stride = l.pixel_stride;
  d.y_length = y_size;
  d.u_length = static_cast<size_t>(p.bytes.data() + p.bytes.size() - kMargin - d.u);
  d.v_length = static_cast<size_t>(p.bytes.data() + p.bytes.size() - kMargin - d.v);
  return p;
}

void write_i420(const std::vector<uint8_t>& i420, const StyImage& d) {
  const size_t n = static_cast<size_t>(d.width) * d.height;
  const size_t q = static_cast<size_t>(chroma_side(d.width)) * chroma_side(d.height);
  for (int r = 0; r < d.height; ++r) {
    std::memcpy(d.y + static_cast<size_t>(r) * d.y_stride,
                i420.data() + static_cast<size_t>(r) * d.width, d.width);
  }
  for_each_chroma(d, [&](uint8_t* u, uint8_t* v, size_t i) {
    *u = i420[n + i];
    *v = i420[n + q + i];
  });
}

std::vector<uint8_t> read_i420(const StyImage& d) {
  const size_t n = static_cast<size_t>(d.width) * d.height;
  const size_t q = static_cast<size_t>(chroma_side(d.width)) * chroma_side(d.height);
  std::vector<uint8_t> out(n + 2 * q);
  for (int r = 0; r < d.height; ++r) {
    std::memcpy(out.data() + static_cast<size_t>(r) * d.width,
                d.y + static_cast<size_t>(r) * d.y_stride, d.width);
  }
  for_each_chroma(d, [&](const uint8_t* u, const uint8_t* v, size_t i) {
    out[n + i] = *u;
    out[n + q + i] = *v;
  });
  return out;
}

bool guards_intact(const Picture& p) {
  std::vector<uint8_t> sample(p.bytes.size(),
                              0);  // bytes, not bits: fast in unoptimised builds too
  const StyImage& d = p.image;
  const auto mark = [&](const uint8_t* at) {
    sample[static_cast<size_t>(at - p.bytes.data())] = 1;
  };
  for (int r = 0; r < d.height; ++r) {
    for (int x = 0; x < d.width; ++x) mark(d.y + static_cast<size_t>(r) * d.y_stride + x);
  }
  for_each_chroma(d, [&](const uint8_t* u, const uint8_t* v, size_t) {
    mark(u);
    mark(v);
  });
  for (size_t i = 0; i < p.bytes.size(); ++i) {
    if (!sample[i] && p.bytes[i] != kGuard) return false;
  }
  return true;
}

std::vector<uint8_t> process_i420(StyContext* c, const std::vector<uint8_t>& frame, int w, int h,
                                  int style) {
  std::vector<uint8_t> in = frame, out(frame.size());
  StyImage in_image, out_image;
  EXPECT_EQ(sty_image_packed(&in_image, in.data(), in.size(), w, h, STY_LAYOUT_I420), STY_OK);
  EXPECT_EQ(sty_image_packed(&out_image, out.data(), out.size(), w, h, STY_LAYOUT_I420), STY_OK);
  EXPECT_EQ(sty_process(c, &in_image, &out_image, style), STY_OK);
  return out;
}

}  // namespace sty::test
