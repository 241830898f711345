// Real video and a real photo through the frame API: golden digests of every output frame, and the
// properties that tie the layouts and entry points together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/kernel_table.h"
#include "pipeline/scenarios.h"
#include "pipeline/stage_replay.h"
#include "stylizeTamro/stages.h"
#include "stylizeTamro/stylizeTamro.h"
#include "support/test_support.h"

namespace {

using sty::test::digest;

std::string golden_path() { return std::string(STY_PIPELINE_DIR) + "/golden.txt"; }

// "scenario frame digest" lines.
std::map<std::string, std::string> read_golden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(golden_path());
  std::string scenario, frame, value;
  while (in >> scenario >> frame >> value) golden[scenario + " " + frame] = value;
  return golden;
}

// Runs every scenario (through the frame API, or a context of threads worker threads) and compares
// each output frame with golden.txt, or rewrites the file when STY_UPDATE_GOLDEN is set.
void expect_golden_digests(int threads = 0) {
  const bool update = threads == 0 && std::getenv("STY_UPDATE_GOLDEN") != nullptr;
  const std::map<std::string, std::string> golden = read_golden();
  std::ostringstream fresh;
  for (const sty::test::Scenario& s : sty::test::scenarios()) {
    const std::vector<std::vector<uint8_t>> outputs = sty::test::run(s, threads);
    ASSERT_EQ(outputs.size(), s.frames.size()) << s.name;
    for (size_t k = 0; k < outputs.size(); ++k) {
      const std::string key = s.name + " " + std::to_string(k);
      const std::string value = digest(outputs[k]);
      fresh << key << " " << value << "\n";
      if (!update) {
        const auto it = golden.find(key);
        ASSERT_NE(it, golden.end()) << "no golden digest for " << key;
        EXPECT_EQ(value, it->second)
            << key << (threads ? " with threads " : "") << (threads ? std::to_string(threads) : "");
      }
    }
  }
  if (update) {
    std::ofstream(golden_path()) << fresh.str();
    GTEST_SKIP() << "golden digests written to " << golden_path();
  }
}

// The digest is the standard 64-bit FNV-1a, so that a host in another language can check
// golden.txt: the published test vectors.
TEST(Digest, IsTheStandardFnv1a) {
  const auto of = [](const char* text) {
    return digest(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
  };
  EXPECT_EQ(of(""), "cbf29ce484222325");
  EXPECT_EQ(of("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(of("foobar"), "85944171f73967e8");
}

TEST(Pipeline, EveryOutputFrameMatchesItsGoldenDigest) { expect_golden_digests(); }

// The scalar reference kernels alone give the same bytes as the SIMD kernels of this machine.
TEST(Pipeline, ReferenceKernelsMatchTheGoldenDigestsToo) {
  sty::set_cpu_mask_for_testing(0);
  expect_golden_digests();
  sty::set_cpu_mask_for_testing(~0u);
}

// Workers split the frame into bands of rows and take the input's edges aside: the bytes stay
// those of one thread, whatever the count (3 leaves bands of unequal height).
TEST(Pipeline, EveryThreadCountMatchesTheGoldenDigests) {
  for (const int threads : {1, 2, 3, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    expect_golden_digests(threads);
  }
}

TEST(Pipeline, I420AndNv21GiveTheSamePictureEachInItsOwnLayout) {
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_GE(clip.frames.size(), 3u);
  const int w = clip.width, h = clip.height;
  std::vector<std::vector<uint8_t>> from_i420, from_nv21;
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> frame = clip.frames[k];
    ASSERT_EQ(Processing_Stylization(frame.data(), w, h, k, STY_FORMAT_I420), STY_OK);
    from_i420.push_back(frame);
  }
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> frame = sty::test::i420_to_nv21(clip.frames[k], w, h);
    // Any format value other than 1 means NV21.
    ASSERT_EQ(Processing_Stylization(frame.data(), w, h, k, k == 1 ? 2 : 0), STY_OK);
    from_nv21.push_back(frame);
  }
  Clear_Stylization();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(from_i420[k], sty::test::nv21_to_i420(from_nv21[k], w, h)) << k;
}

// The frame API against the replay of its stages through their exported entry points, on the
// frame API's own models, at the smallest size of the clip's and at its own.
struct ReplayCase {
  const char* name;
  int width, height;
  bool qcif_entries, driver_as_passes;
};

class PipelineReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(PipelineReplay, EveryFrameGivesWhatItsStagesGiveOneByOne) {
  const ReplayCase& c = GetParam();
  const sty::test::Video clip = sty::test::read_y4m(sty::test::data_path("walkers_320x240.y4m"));
  ASSERT_GE(clip.frames.size(), 3u);
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < 3; ++k) {
    frames.push_back(sty::test::i420_to_nv21(
        sty::test::resize_i420_nearest(clip.frames[k], clip.width, clip.height, c.width, c.height),
        c.width, c.height));
  }

  std::vector<std::vector<uint8_t>> by_api, by_stages;
  ASSERT_NE(Init_Stylization(c.width, c.height), nullptr);
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> frame = frames[k];
    ASSERT_EQ(Processing_Stylization(frame.data(), c.width, c.height, 3 * k, 0), STY_OK);
    by_api.push_back(frame);
  }
  ASSERT_NE(Init_Stylization(c.width, c.height), nullptr);
  for (int k = 0; k < 3; ++k) {
    sty::test::replay_frame(
        {GStyleModel, GSegmentModel, frames[k].data(), outImg, 3 * k, c.qcif_entries},
        c.driver_as_passes);
    by_stages.emplace_back(outImg, outImg + frames[k].size());
  }
  Clear_Stylization();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(by_api[k], by_stages[k]) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineReplay,
    ::testing::Values(ReplayCase{"QcifGeneralEntries", 176, 144, false, false},
                      ReplayCase{"QcifEntriesDriverAsPasses", 176, 144, true, true},
                      ReplayCase{"ClipSize", 320, 240, false, false},
                      ReplayCase{"ClipSizeDriverAsPasses", 320, 240, false, true}),
    [](const ::testing::TestParamInfo<ReplayCase>& p) { return std::string(p.param.name); });

// A frame of one colour forms one region, which has no saturation spread. It keeps a colour in
// every style, unless it is too dark to count for the saturation statistics; then it goes grey.
struct FlatCase {
  const char* name;
  uint8_t y, u, v;
  bool grey;
};

class PipelineFlatFrame : public ::testing::TestWithParam<FlatCase> {};

TEST_P(PipelineFlatFrame, KeepsItsColourUnlessTooDarkToCount) {
  const FlatCase& c = GetParam();
  const int w = 320, h = 240;
  const std::vector<uint8_t> wall = sty::test::flat_frame(w, h, c.y, c.u, c.v);
  const size_t luma = static_cast<size_t>(w) * h;
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  for (int style = 0; style < STY_STYLE_COUNT; ++style) {
    std::vector<uint8_t> frame = wall;
    ASSERT_EQ(Processing_Stylization(frame.data(), w, h, style, STY_FORMAT_I420), STY_OK);
    const auto grey = std::count(frame.begin() + luma, frame.end(), uint8_t{128});
    EXPECT_EQ(grey, c.grey ? static_cast<std::ptrdiff_t>(luma / 2) : 0)
        << "style " << style << ": chroma bytes at 128";
  }
  Clear_Stylization();
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineFlatFrame,
    ::testing::Values(FlatCase{"DarkRedWall", sty::test::kDarkRedWall[0],
                               sty::test::kDarkRedWall[1], sty::test::kDarkRedWall[2], false},
                      FlatCase{"PaleBlueWall", 180, 150, 115, false},
                      // Its HSV value is not brighter than 32.
                      FlatCase{"NearBlackWall", 20, 124, 136, true}),
    [](const ::testing::TestParamInfo<FlatCase>& p) { return std::string(p.param.name); });

TEST(Pipeline, EdgeCurveIsComputedOnTheFirstFrameAfterEveryInit) {
  const int w = 32, h = 16;
  std::vector<uint8_t> frame = sty::test::random_bytes(w * h * 3 / 2, 5);
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  std::vector<uint8_t> copy = frame;
  ASSERT_EQ(Processing_Stylization(copy.data(), w, h, 0, 0), STY_OK);
  EXPECT_EQ(GStyleModel->edgeMapArray[20], 127);
  GStyleModel->edgeMapArray[20] = 7;  // later frames keep the curve as it is
  copy = frame;
  ASSERT_EQ(Processing_Stylization(copy.data(), w, h, 0, 0), STY_OK);
  EXPECT_EQ(GStyleModel->edgeMapArray[20], 7);
  ASSERT_NE(Init_Stylization(w, h), nullptr);
  copy = frame;
  ASSERT_EQ(Processing_Stylization(copy.data(), w, h, 0, 0), STY_OK);
  EXPECT_EQ(GStyleModel->edgeMapArray[20], 127);
  Clear_Stylization();
}

}  // namespace
