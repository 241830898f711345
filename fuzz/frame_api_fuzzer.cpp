// Drives the frame API with any sequence of Init, Processing and Clear calls, sizes valid or not,
// either layout, any style and any frame contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "stylizeTamro/stylize.h"

namespace {

constexpr int32_t kWidths[] = {8, 16, 24, 40, 176, 0, 12, -8, 20};
constexpr int32_t kHeights[] = {4, 8, 12, 20, 144, 0, 6, -4, 2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sty::fuzz::Input in(data, size);
  int32_t width = 0, height = 0;
  std::vector<uint8_t> frame;
  for (int op = 0; op < 12 && !in.empty(); ++op) {
    const uint8_t code = in.byte();
    switch (code % 8) {
      case 0: {  // Init with a size from the tables, valid or not
        const uint8_t pick = in.byte();
        const int32_t w = kWidths[pick % 9], h = kHeights[(pick / 9) % 9];
        uint8_t* out = Init_Stylization(w, h);
        if (out) {
          width = w;
          height = h;
        } else if (outImg || GStyleModel || GSegmentModel) {
          std::abort();  // a rejected Init must leave nothing behind
        }
        break;
      }
      case 1:
        Clear_Stylization();
        if (GStyleModel || GSegmentModel || outImg) std::abort();
        break;
      default: {  // a frame of the initialised size (or of a wrong one)
        const bool wrong_size = (code & 0x80) != 0;
        const int32_t w = wrong_size ? width + 8 : width;
        const int32_t h = height;
        const int32_t style = static_cast<int32_t>(in.byte() % 11) - 1;  // -1 ... 9
        const int32_t format = static_cast<int32_t>(in.byte() % 3);      // 0, 1 (I420), 2
        const int64_t bytes = static_cast<int64_t>(w) * h * 3 / 2;
        if (bytes <= 0) {
          if (Processing_Stylization(nullptr, w, h, style, format) == STY_OK) std::abort();
          break;
        }
        frame.resize(static_cast<size_t>(bytes));
        in.fill(frame.data(), frame.size());
        const std::vector<uint8_t> before = frame;
        const int32_t status = Processing_Stylization(frame.data(), w, h, style, format);
        if (status != STY_OK && frame != before) std::abort();  // rejected calls touch nothing
        break;
      }
    }
  }
  Clear_Stylization();
  return 0;
}
