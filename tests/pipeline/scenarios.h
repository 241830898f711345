// Frame sequences that the regression tests run through the frame API.
#ifndef STY_TESTS_PIPELINE_SCENARIOS_H_
#define STY_TESTS_PIPELINE_SCENARIOS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sty::test {

struct Scenario {
  std::string name;
  int width = 0;
  int height = 0;
  int format = 0;                            // as passed to Processing_Stylization
  std::vector<std::vector<uint8_t>> frames;  // I420 sources, processed in order after one Init
  std::vector<int> styles;                   // style of each frame
};

// Sample clip at its own size, at 176 x 144 and 640 x 480, both layouts, every style; the sample
// photo as a still scene; a synthetic frame in which no region forms; a wall of one flat colour.
std::vector<Scenario> scenarios();

// Every output frame of a scenario, in the scenario's layout: through the frame API, or with
// threads > 0 through a context of that many threads, in place as the frame API works.
std::vector<std::vector<uint8_t>> run(const Scenario& s, int threads = 0);

// The dark red 0x5a1a10 as (Y, U, V), limited-range BT.601.
constexpr uint8_t kDarkRedWall[3] = {54, 114, 157};

// An I420 frame of one colour.
std::vector<uint8_t> flat_frame(int width, int height, uint8_t y, uint8_t u, uint8_t v);

// A frame whose reduced luma is an edge at every interior pixel, so that no region forms.
std::vector<uint8_t> all_edges_frame(int width, int height);

}  // namespace sty::test

#endif  // STY_TESTS_PIPELINE_SCENARIOS_H_
