// Drives the context API with any image descriptions inside two arenas whose true lengths are
// stated: whatever is accepted must stay inside them, and whatever is rejected must touch nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "stylizeTamro/context.h"

namespace {

constexpr int32_t kWidths[] = {16, 23, 40, 7};  // odd sides too: the padded path
constexpr int32_t kHeights[] = {8, 11, 20, 3};
constexpr size_t kArenaBytes = 4096;

// An offset into an arena.
size_t offset(sty::fuzz::Input& in) { return in.word() % kArenaBytes; }

// A description drawn from the input, near the shape of a real frame of width x height.
StyImage describe(sty::fuzz::Input& in, std::vector<uint8_t>& arena, int32_t width,
                  int32_t height) {
  StyImage d{};
  d.width = width + (in.byte() % 16 == 0 ? in.small_signed() : 0);
  d.height = height + (in.byte() % 16 == 0 ? in.small_signed() : 0);
  uint8_t* base = arena.data();
  const auto length_from = [&](const uint8_t* p) {
    return static_cast<size_t>(base + arena.size() - p);  // the true room left: never 0
  };
  d.y = base + offset(in);
  d.v = base + offset(in);
  d.u = in.byte() % 2 ? d.v + 1 : base + offset(in);
  if (d.u >= base + arena.size()) d.u = base;
  d.y_stride = width + in.small_signed();
  d.uv_pixel_stride = in.byte() % 4;
  d.uv_stride = width / 2 * (d.uv_pixel_stride ? d.uv_pixel_stride : 1) + in.small_signed();
  d.y_length = length_from(d.y);
  d.u_length = length_from(d.u);
  d.v_length = length_from(d.v);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sty::fuzz::Input in(data, size);
  const uint8_t pick = in.byte();
  const int32_t width = kWidths[pick % 4], height = kHeights[(pick / 4) % 4];
  StyOptions options = STY_OPTIONS_INIT;
  options.steady = (pick / 16) % 2;  // the steady mode's state must stay inside its buffers too
  // Workers: the banded passes write the caller's planes themselves, in any order.
  options.threads = (pick / 32) % 2 ? 3 : 1;
  options.refine = (pick / 64) % 2;
  StyContext* ctx = sty_create(width, height, &options, nullptr);
  if (!ctx) abort();
  std::vector<uint8_t> a(kArenaBytes), b(kArenaBytes);
  for (size_t i = 0; i < kArenaBytes; ++i) {
    a[i] = static_cast<uint8_t>(i * 7 + pick);
    b[i] = static_cast<uint8_t>(i * 13);
  }
  for (int frame = 0; frame < 3 && !in.empty(); ++frame) {
    const StyImage input = describe(in, a, width, height);
    const uint8_t where = in.byte();
    const StyImage output =
        where % 3 == 0 ? input : describe(in, where % 3 == 1 ? b : a, width, height);
    const std::vector<uint8_t> a_before = a, b_before = b;
    const int status = sty_process(ctx, &input, &output, in.byte() % 10);
    if (status != STY_OK && (a != a_before || b != b_before)) abort();
  }
  sty_destroy(ctx);
  return 0;
}
