// Writes the regression scenarios as files, so that bindings of other languages replay exactly the
// frames that golden.txt was made from:
//   scenario_dump DIR  ->  DIR/scenarios.txt, one line per scenario "NAME WIDTH HEIGHT LAYOUT
//   STYLES"
//                          (LAYOUT I420 or NV21, STYLES comma-separated, one per frame), and
//                          DIR/NAME.yuv with the scenario's frames in that layout, one after
//                          another.
#include <cstdio>
#include <string>

#include "pipeline/scenarios.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scenario_dump DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  FILE* index = std::fopen((dir + "/scenarios.txt").c_str(), "w");
  if (!index) {
    std::perror(dir.c_str());
    return 1;
  }
  int status = 0;
  for (const sty::test::Scenario& s : sty::test::scenarios()) {
    const bool i420 = s.format == 1;
    std::string styles;
    for (int style : s.styles) {
      if (!styles.empty()) styles += ',';
      styles += std::to_string(style);
    }
    std::fprintf(index, "%s %d %d %s %s\n", s.name.c_str(), s.width, s.height,
                 i420 ? "I420" : "NV21", styles.c_str());
    FILE* frames = std::fopen((dir + "/" + s.name + ".yuv").c_str(), "wb");
    if (!frames) {
      std::perror(s.name.c_str());
      status = 1;
      continue;
    }
    for (const std::vector<uint8_t>& frame : s.frames) {
      const std::vector<uint8_t> bytes =
          i420 ? frame : sty::test::i420_to_nv21(frame, s.width, s.height);
      std::fwrite(bytes.data(), 1, bytes.size(), frames);
    }
    if (std::fclose(frames) != 0) status = 1;
  }
  if (std::fclose(index) != 0) status = 1;
  return status;
}
