// Enlargement: the worked blends, flat planes, every output byte against a direct formula, and the
// enlargement in bands that hand each row on as it is final.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/workers.h"
#include "resample/enlarge.h"
#include "style_model_fixture.h"
#include "stylizeTamro/resample.h"
#include "support/test_support.h"

namespace {

using sty::test::OwnedStyleModel;
using Magnify = void (*)(const StylizationModel*, uint8_t*);

// A plane of samples of `bytes` bytes, rows without gaps.
struct Plane {
  const uint8_t* data;
  int width, height, bytes;
  int at(int x, int y, int c) const { return data[(y * width + x) * bytes + c]; }
};

// The sample k of `factor` steps from a towards b; each term truncated on its own.
int blend(int factor, int k, int a, int b) {
  if (k == 0) return a;
  if (factor == 2 || k == 2) return a / 2 + b / 2;
  return k == 1 ? a / 2 + a / 4 + b / 4 : b / 2 + b / 4 + a / 4;
}

// Output byte c of sample (x, y), computed straight from where reduced rows and columns land:
// reduced row r on row s + r * f, column i on column i * f, the first row and the last column and
// row repeated outwards. Factors 1 and 8 or more repeat the sample of the block.
int expected_sample(const Plane& small, int s, int x, int y, int c) {
  if (s == 0 || s >= 3) {
    return small.at(std::min(x >> s, small.width - 1), std::min(y >> s, small.height - 1), c);
  }
  const int f = 1 << s;
  const auto along_row = [&](int r) {
    const int i = x / f;
    if (i >= small.width - 1) return small.at(small.width - 1, r, c);
    return blend(f, x % f, small.at(i, r, c), small.at(i + 1, r, c));
  };
  if (y <= s) return along_row(0);
  const int r = (y - s) / f;
  if (r >= small.height - 1) return along_row(small.height - 1);
  return blend(f, (y - s) % f, along_row(r), along_row(r + 1));
}

// The whole output buffer: the enlarged luma plane, the enlarged chroma pairs after it, and `fill`
// in any byte past the chroma pairs.
std::vector<uint8_t> expected_frame(const StylizationModel& m, uint8_t fill) {
  const int w = m.width, h = m.height, s = m.scaleShift;
  const int cw = w / 2, ch = h / 2;
  std::vector<uint8_t> out((w * h * 3) / 2, fill);
  const Plane luma{m.paintedFrame, w >> s, h >> s, 1};
  const Plane chroma{m.paintedFrame + m.smallWidth * m.smallHeight, cw >> s, ch >> s, 2};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      out[y * w + x] = static_cast<uint8_t>(expected_sample(luma, s, x, y, 0));
  }
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      for (int c = 0; c < 2; ++c) {
        out[w * h + 2 * (y * cw + x) + c] =
            static_cast<uint8_t>(expected_sample(chroma, s, x, y, c));
      }
    }
  }
  return out;
}

// The output of one call into a buffer of exactly (3 * w * h) / 2 bytes prefilled with `fill`.
std::vector<uint8_t> magnified(const StylizationModel& m, Magnify magnify, uint8_t fill) {
  std::vector<uint8_t> out((m.width * m.height * 3) / 2, fill);
  magnify(&m, out.data());
  return out;
}

struct SizeCase {
  const char* name;
  int32_t width, height, scale_shift;
};

class Enlargement : public ::testing::TestWithParam<SizeCase> {};

// Two fills show that every defined byte is written; the exact buffer size lets ASan see overruns.
TEST_P(Enlargement, EveryByteFollowsTheDirectFormulaThroughBothEntryPoints) {
  const SizeCase& c = GetParam();
  OwnedStyleModel owned(c.width, c.height, c.scale_shift);
  const StylizationModel& m = owned.model;
  const std::vector<uint8_t> painted = sty::test::random_bytes(
      owned.small_size() * 3, static_cast<uint32_t>(c.width * 7 + c.height));
  std::copy(painted.begin(), painted.end(), m.paintedFrame);
  for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    const std::vector<uint8_t> expected = expected_frame(m, fill);
    EXPECT_EQ(magnified(m, CS_MagnifyData, fill), expected) << "fill " << int{fill};
    EXPECT_EQ(magnified(m, CS_MagnifyData_Qcif, fill), expected) << "fill " << int{fill};
  }
  EXPECT_TRUE(std::equal(painted.begin(), painted.end(), m.paintedFrame));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Enlargement,
    ::testing::Values(SizeCase{"Qcif", 176, 144, 1}, SizeCase{"Factor2", 64, 48, 1},
                      SizeCase{"Factor4", 32, 24, 2}, SizeCase{"SmallestFactor4", 16, 8, 2},
                      SizeCase{"Factor4Qcif", 176, 144, 2}, SizeCase{"CopyAtScale0", 24, 8, 0},
                      // Sizes without whole groups of 2f pixels, and factor 8: no blend scheme
                      // covers them; every byte must still be written, and nothing outside.
                      SizeCase{"EvenNotMultipleOf4", 12, 6, 1}, SizeCase{"OddSides", 13, 7, 1},
                      SizeCase{"Factor4Ragged", 20, 12, 2},
                      SizeCase{"Factor8Replicates", 40, 24, 3},
                      SizeCase{"Factor8Ragged", 44, 26, 3}),
    [](const ::testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

// Sets every reduced luma sample and chroma pair of the model's painted frame.
void paint(const OwnedStyleModel& owned, uint8_t luma, uint8_t v, uint8_t u) {
  const int32_t size = owned.small_size();
  std::memset(owned.model.paintedFrame, luma, static_cast<size_t>(size));
  for (int32_t p = 0; p < size / 4; ++p) {
    owned.model.paintedFrame[size + 2 * p] = v;
    owned.model.paintedFrame[size + 2 * p + 1] = u;
  }
}

TEST(EnlargementBlends, ZeroBeside255AlongARow) {
  OwnedStyleModel by2(4, 4, 1);
  paint(by2, 0, 128, 128);
  by2.model.paintedFrame[1] = by2.model.paintedFrame[3] = 255;  // reduced luma 0, 255 in both rows
  std::vector<uint8_t> out = magnified(by2.model, CS_MagnifyData, 0x5A);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8),
            (std::vector<uint8_t>{0, 127, 255, 255}));

  OwnedStyleModel by4(8, 8, 2);
  paint(by4, 0, 128, 128);
  by4.model.paintedFrame[1] = by4.model.paintedFrame[3] = 255;
  out = magnified(by4.model, CS_MagnifyData, 0x5A);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 24),
            (std::vector<uint8_t>{0, 63, 127, 190, 255, 255, 255, 255}));
}

struct FlatCase {
  const char* name;
  uint8_t value, copied, blended;
};

class FlatFactor2 : public ::testing::TestWithParam<FlatCase> {};

// Odd rows and row 0 hold copies at even columns and the last column; everything else is a half
// blend, which loses the low bit. V carries the value and U a flat 100 that must not leak into it.
TEST_P(FlatFactor2, LosesTheLowBitAwayFromTheCopiedSamples) {
  const FlatCase& c = GetParam();
  constexpr int kWidth = 16, kHeight = 8;
  OwnedStyleModel owned(kWidth, kHeight, 1);
  paint(owned, c.value, c.value, 100);
  const std::vector<uint8_t> out = magnified(owned.model, CS_MagnifyData, 0x5A);
  const auto expect_plane = [&](const uint8_t* plane, int width, int height, int bytes) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool copied = (y % 2 == 1 || y == 0) && (x % 2 == 0 || x == width - 1);
        ASSERT_EQ(plane[(y * width + x) * bytes], copied ? c.copied : c.blended) << x << "," << y;
        if (bytes == 2) {
          ASSERT_EQ(plane[(y * width + x) * 2 + 1], 100) << x << "," << y;
        }
      }
    }
  };
  expect_plane(out.data(), kWidth, kHeight, 1);
  expect_plane(out.data() + kWidth * kHeight, kWidth / 2, kHeight / 2, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlatFactor2,
    ::testing::Values(FlatCase{"Odd201", 201, 201, 200}, FlatCase{"Full255", 255, 255, 254},
                      FlatCase{"Even100", 100, 100, 100}, FlatCase{"One", 1, 1, 0}),
    [](const ::testing::TestParamInfo<FlatCase>& p) { return std::string(p.param.name); });

TEST(EnlargementBlends, Flat255ByFourRepeatsTheBlendPatternOnReducedRows) {
  constexpr int kWidth = 16, kHeight = 16;
  OwnedStyleModel owned(kWidth, kHeight, 2);
  paint(owned, 255, 255, 255);
  const std::vector<uint8_t> out = magnified(owned.model, CS_MagnifyData, 0x5A);
  const std::vector<uint8_t> reduced_row = {255, 253, 254, 253, 255, 253, 254, 253,
                                            255, 253, 254, 253, 255, 255, 255, 255};
  const auto row = [&](int y) {
    return std::vector<uint8_t>(out.begin() + y * kWidth, out.begin() + (y + 1) * kWidth);
  };
  for (int y : {0, 1, 2, 6, 10, 14, 15}) EXPECT_EQ(row(y), reduced_row) << "row " << y;
}

TEST(EnlargementPlanes, Scale0CopiesThePlanes) {
  OwnedStyleModel owned(8, 4, 0);
  const std::vector<uint8_t> luma = sty::test::random_bytes(32, 51);
  const std::vector<uint8_t> chroma = sty::test::random_bytes(16, 52);
  std::vector<uint8_t> out(32, 0);
  CS_EnlargeOnechannel(&owned.model, luma.data(), out.data());
  EXPECT_EQ(out, luma);
  out.assign(16, 0);
  CS_EnlargeVUchannel(&owned.model, chroma.data(), out.data());
  EXPECT_EQ(out, chroma);
}

// The enlargement of a luma plane and a chroma plane in bands, the last band first, each row
// handed on once and changed there (inverted), as the pipeline darkens rows: every byte must be
// the direct formula's, inverted, however the rows are cut, and every row handed on exactly once.
TEST(EnlargementBands, RowsHandedOnOnceInAnyBandOrderMatchTheWholePlane) {
  for (const int32_t parts : {1, 2, 3, 5, 6}) {
    SCOPED_TRACE("parts " + std::to_string(parts));
    OwnedStyleModel owned(48, 24, 1);
    const StylizationModel& m = owned.model;
    const std::vector<uint8_t> painted =
        sty::test::random_bytes(owned.small_size() * 3, static_cast<uint32_t>(parts));
    std::copy(painted.begin(), painted.end(), m.paintedFrame);
    std::vector<uint8_t> expected = expected_frame(m, 0);
    for (uint8_t& b : expected) b = static_cast<uint8_t>(~b);
    std::vector<uint8_t> out(expected.size(), 0x5A);
    const int32_t w = m.width, h = m.height;
    std::vector<int> luma_finished(h, 0), chroma_finished(h / 2, 0);
    const auto invert = [](std::vector<int>& finished, uint8_t* plane, int32_t bytes) {
      return [&finished, plane, bytes](int32_t y, uint8_t* row) {
        EXPECT_EQ(row, plane + y * bytes);
        ++finished[static_cast<size_t>(y)];
        for (int32_t c = 0; c < bytes; ++c) row[c] = static_cast<uint8_t>(~row[c]);
      };
    };
    uint8_t* chroma = out.data() + w * h;
    for (int32_t p = parts - 1; p >= 0; --p) {
      const sty::Band blocks = sty::band_of(h / 4, parts, p);
      sty::resample::enlarge_band_by_2<1>(m.paintedFrame, w / 2,
                                          {2 * blocks.first, 2 * blocks.last}, out.data(), w, w,
                                          invert(luma_finished, out.data(), w));
      sty::resample::enlarge_band_by_2<2>(m.paintedFrame + owned.small_size(), w / 4, blocks,
                                          chroma, w, w / 2, invert(chroma_finished, chroma, w));
    }
    EXPECT_EQ(out, expected);
    EXPECT_EQ(luma_finished, std::vector<int>(h, 1));
    EXPECT_EQ(chroma_finished, std::vector<int>(h / 2, 1));
  }
}

}  // namespace
