// The RGB conversions on every target give the bytes that rgb_libyuv_tests checks against libyuv
// on the host: digests of every colour, every YUV triple and an odd-sized picture in each format,
// with the kernels the CPU selects.
#include "color/rgb_i420.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/rgb_pictures.h"
#include "support/test_support.h"

namespace {

using sty::color::kPackedFormatCount;
using sty::color::kPackedFormats;
using sty::test::kBandRows;
using sty::test::kBands;
using sty::test::kEverySide;

// One digest of the digests of every band.
template <typename Band>
std::string digest_of_bands(const Band& band) {
  std::string digests;
  for (int32_t b = 0; b < kBands; ++b) digests += sty::test::digest(band(b));
  return sty::test::digest(reinterpret_cast<const uint8_t*>(digests.data()), digests.size());
}

std::string every_colour_digest(int32_t format) {
  const int32_t stride = kEverySide * kPackedFormats[format].bytes;
  return digest_of_bands([&](int32_t band) {
    const auto picture = sty::test::every_colour_band(format, band);
    return sty::test::to_padded_i420(picture.data(), stride, kEverySide, kBandRows, format,
                                     kEverySide, kBandRows);
  });
}

std::string every_triple_digest(int32_t format) {
  const int32_t stride = kEverySide * kPackedFormats[format].bytes;
  return digest_of_bands([&](int32_t band) {
    std::vector<uint8_t> frame = sty::test::every_triple_band(band);
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * kBandRows);
    sty::color::i420_to_rgb_part(sty::test::packed_planes(frame, kEverySide, kBandRows),
                                 picture.data(), stride, kEverySide, kBandRows, format, nullptr, 0,
                                 1);
    return picture;
  });
}

// 321 x 241 with 5 bytes after each row, to a 328 x 244 frame and back from a random one.
std::string odd_picture_digest(int32_t format) {
  constexpr int32_t w = 321, h = 241, fw = 328, fh = 244;
  const int32_t stride = w * kPackedFormats[format].bytes + 5;
  const auto picture = sty::test::random_bytes(static_cast<size_t>(stride) * h, 321);
  std::vector<uint8_t> both =
      sty::test::to_padded_i420(picture.data(), stride, w, h, format, fw, fh);
  std::vector<uint8_t> frame = sty::test::random_bytes(both.size(), 241);
  std::vector<uint8_t> back(picture.size(), 0xA5);
  sty::color::i420_to_rgb_part(sty::test::packed_planes(frame, fw, fh), back.data(), stride, w, h,
                               format, nullptr, 0, 1);
  both.insert(both.end(), back.begin(), back.end());
  return sty::test::digest(both);
}

struct Digests {
  const char* every_colour;
  const char* every_triple;
  const char* odd_picture;
};

// Made on x86-64, where the same bytes equal libyuv's.
constexpr Digests kDigests[kPackedFormatCount] = {
    {"db23e6a263f28d0a", "728aa9ab141f2480", "7c79f6704d16a91d"},  // RGB24
    {"db23e6a263f28d0a", "ee301f630426fdbe", "c97f8dc2bf53ee29"},  // BGR24
    {"db23e6a263f28d0a", "303c6ae2972cffd1", "72d63f8ed66d3af8"},  // RGBA
    {"db23e6a263f28d0a", "77b4cd2ade81e2dc", "fab6c9be8e207d7a"},  // BGRA
    {"db23e6a263f28d0a", "3d40c62811388e57", "ebe58311ebc1429e"},  // ARGB
    {"db23e6a263f28d0a", "bd8dab6f1e1f4107", "57c5633a59558906"},  // ABGR
};

// The kernels the CPU selects; the kernel tests hold every other set to the references.
TEST(RgbI420, EveryTargetGivesTheBytesCheckedAgainstLibyuv) {
  for (int32_t format = 0; format < kPackedFormatCount; ++format) {
    EXPECT_EQ(every_colour_digest(format), kDigests[format].every_colour) << "format " << format;
    EXPECT_EQ(every_triple_digest(format), kDigests[format].every_triple) << "format " << format;
    EXPECT_EQ(odd_picture_digest(format), kDigests[format].odd_picture) << "format " << format;
  }
}

}  // namespace
