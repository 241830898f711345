// Point-sampling reduction: which samples reach smallFrame, for every scale and size, both entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "style_model_fixture.h"
#include "stylizeTamro/resample.h"
#include "support/test_support.h"

namespace {

using sty::test::OwnedStyleModel;

constexpr uint8_t kUnwritten = 0xC3;

// smallFrame after a reduction through the given entry point, its unwritten tail still marked.
std::vector<uint8_t> reduce(const OwnedStyleModel& owned, const std::vector<uint8_t>& frame,
                            void (*load)(const StylizationModel*, const uint8_t*)) {
  const StylizationModel& m = owned.model;
  const size_t size = static_cast<size_t>((owned.small_size() * 3) >> 1);
  std::memset(m.smallFrame, kUnwritten, size);
  load(&m, frame.data());
  return std::vector<uint8_t>(m.smallFrame, m.smallFrame + size);
}

// The reduced frame written out from the sampling positions: every 2^s-th sample of each plane.
std::vector<uint8_t> expected_reduction(const std::vector<uint8_t>& frame, int w, int h, int s) {
  const int sw = w >> s, sh = h >> s;
  std::vector<uint8_t> out(((sw * sh) * 3) >> 1, kUnwritten);
  if (s == 0) {
    std::copy(frame.begin(), frame.begin() + ((w * h * 3) >> 1), out.begin());
    return out;
  }
  for (int j = 0; j < sh; ++j) {
    for (int i = 0; i < sw; ++i) out[j * sw + i] = frame[(j << s) * w + (i << s)];
  }
  for (int j = 0; j < (sh >> 1); ++j) {
    for (int i = 0; i < (sw >> 1); ++i) {
      for (int k = 0; k < 2; ++k) {
        out[sw * sh + 2 * (j * (sw >> 1) + i) + k] =
            frame[w * h + 2 * ((j << s) * (w >> 1) + (i << s)) + k];
      }
    }
  }
  return out;
}

struct SizeCase {
  const char* name;
  int32_t width, height, scale_shift;
};

class Reduction : public ::testing::TestWithParam<SizeCase> {};

// The frame is allocated to exactly (3 * w * h) / 2 bytes, so a read past it shows under ASan.
TEST_P(Reduction, SamplesEveryFactorthSampleThroughBothEntryPoints) {
  const SizeCase& c = GetParam();
  OwnedStyleModel owned(c.width, c.height, c.scale_shift);
  const std::vector<uint8_t> frame = sty::test::random_bytes(
      (c.width * c.height * 3) / 2, static_cast<uint32_t>(c.width * 131 + c.height));
  const std::vector<uint8_t> general = reduce(owned, frame, CS_LoadStylizationModeldata);
  EXPECT_EQ(general, expected_reduction(frame, c.width, c.height, c.scale_shift));
  EXPECT_EQ(reduce(owned, frame, CS_LoadStylizationModeldata_Qcif), general);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Reduction,
    ::testing::Values(SizeCase{"Qcif", 176, 144, 1}, SizeCase{"Vga", 640, 480, 1},
                      SizeCase{"CopyAtScale0", 24, 8, 0}, SizeCase{"Factor4", 64, 32, 2},
                      SizeCase{"Factor4Qcif", 176, 144, 2},
                      // Outside the sizes the frame API accepts: reads must still stay inside.
                      SizeCase{"EvenNotMultipleOf4", 10, 6, 1}, SizeCase{"OddSides", 13, 7, 1},
                      SizeCase{"Factor4Ragged", 18, 10, 2}, SizeCase{"Factor8", 40, 24, 3}),
    [](const ::testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

TEST(ReductionQcif, GradientHalvesIntoTheWorkedPlane) {
  constexpr int kWidth = 176, kHeight = 144;
  OwnedStyleModel owned(kWidth, kHeight, 1);
  std::vector<uint8_t> frame = sty::test::random_bytes(kWidth * kHeight * 3 / 2, 41);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = static_cast<uint8_t>((x + y) % 256);
  }
  const std::vector<uint8_t> small = reduce(owned, frame, CS_LoadStylizationModeldata_Qcif);
  for (int j = 0; j < 72; ++j) {
    for (int i = 0; i < 88; ++i)
      ASSERT_EQ(small[j * 88 + i], (2 * i + 2 * j) % 256) << i << "," << j;
  }
  for (int j = 0; j < 36; ++j) {
    for (int i = 0; i < 44; ++i) {
      const size_t reduced = 88 * 72 + 2 * (j * 44 + i);
      const size_t full = kWidth * kHeight + 2 * (2 * j * 88 + 2 * i);
      ASSERT_EQ(small[reduced], frame[full]) << "V " << i << "," << j;
      ASSERT_EQ(small[reduced + 1], frame[full + 1]) << "U " << i << "," << j;
    }
  }
}

TEST(ReductionQcif, NoSampleAtAnOddRowOrColumnReachesTheReducedFrame) {
  constexpr int kWidth = 176, kHeight = 144;
  OwnedStyleModel owned(kWidth, kHeight, 1);
  std::vector<uint8_t> frame = sty::test::random_bytes(kWidth * kHeight * 3 / 2, 42);
  const std::vector<uint8_t> before = reduce(owned, frame, CS_LoadStylizationModeldata);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if ((x | y) & 1) frame[y * kWidth + x] ^= 0xFF;
    }
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      if ((x | y) & 1) {
        frame[kWidth * kHeight + 2 * (y * (kWidth / 2) + x)] ^= 0xFF;
        frame[kWidth * kHeight + 2 * (y * (kWidth / 2) + x) + 1] ^= 0xFF;
      }
    }
  }
  EXPECT_EQ(reduce(owned, frame, CS_LoadStylizationModeldata), before);
}

TEST(ShrinkData, ChromaStepCopiesPairsInTheirOrder) {
  OwnedStyleModel owned(8, 4, 1);
  const std::vector<uint8_t> pairs = {10, 20, 11, 21, 12, 22, 13, 23,   // chroma row 0
                                      30, 40, 31, 41, 32, 42, 33, 43};  // chroma row 1
  std::vector<uint8_t> out(4, kUnwritten);
  CS_ShrinkData(&owned.model, pairs.data(), out.data(), 2);
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 20, 12, 22}));
  std::vector<uint8_t> qcif(4, kUnwritten);
  CS_ShrinkData_Qcif(&owned.model, pairs.data(), qcif.data(), 2);
  EXPECT_EQ(qcif, out);
}

// The index tables are the definition: tables other than the model's own are followed as they are.
TEST(ShrinkData, FollowsIndexTablesThatAreNotEveryOtherSample) {
  constexpr int kWidth = 64, kHeight = 8;
  OwnedStyleModel owned(kWidth, kHeight, 1);
  StylizationModel& m = owned.model;
  for (int i = 0; i < m.smallWidth; ++i) m.xIndex[i] = 2 * i + 1;
  m.xIndex[m.smallWidth / 2 - 1] = 0;  // also the last column the chroma step uses
  const std::vector<uint8_t> frame = sty::test::random_bytes(kWidth * kHeight * 3 / 2, 43);
  std::vector<uint8_t> luma(m.smallWidth * m.smallHeight, kUnwritten);
  CS_ShrinkData(&m, frame.data(), luma.data(), 1);
  std::vector<uint8_t> pairs(m.smallWidth * m.smallHeight / 2, kUnwritten);
  CS_ShrinkData(&m, frame.data() + kWidth * kHeight, pairs.data(), 2);
  for (int j = 0; j < m.smallHeight; ++j) {
    for (int i = 0; i < m.smallWidth; ++i) {
      ASSERT_EQ(luma[j * m.smallWidth + i], frame[m.yIndex[j] * kWidth + m.xIndex[i]]) << i;
    }
  }
  const int cw = m.smallWidth / 2;
  for (int j = 0; j < m.smallHeight / 2; ++j) {
    for (int i = 0; i < cw; ++i) {
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(pairs[2 * (j * cw + i) + k],
                  frame[kWidth * kHeight + 2 * (m.yIndex[j] * (kWidth / 2) + m.xIndex[i]) + k])
            << i;
      }
    }
  }
}

}  // namespace
