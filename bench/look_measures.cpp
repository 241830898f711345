/*
 * Scores a picture from byte masks with one entry per pixel. One pair of functions marks the
 * pixels where the input luma changes sharply and where the colour layer changes colour. Three
 * measures then take those masks: two walk the long straight runs of boundary pixels through a
 * shared scanner, the third tests each boundary pixel by itself. The speck count needs no mask
 * from outside and works directly on the luma of the picture with outlines. Masks and planes must
 * share the same w and h, since the index is always y * w + x.
 */
#include "look_measures.h"

#include <cstdlib>
#include <utility>

namespace sty::bench {

namespace {

size_t at(int x, int y, int w) { return static_cast<size_t>(y) * w + x; }

// Summing the bytes counts pixels only while a mask holds nothing but 0 and 1.
int64_t count_of(const Mask& m) {
  int64_t n = 0;
  for (uint8_t b : m) n += b;
  return n;
}

// Whether the boundary runs on from (x, y) for kLongRun - 1 more pixels in direction (dx, dy).
bool runs_on(const Mask& b, int w, int h, int x, int y, int dx, int dy) {
  // Starts at 1: the pixel (x, y) itself is not tested, so callers pass one already on the
  // boundary.
  for (int k = 1; k < kLongRun; ++k) {
    const int nx = x + k * dx;
    const int ny = y + k * dy;
    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !b[at(nx, ny, w)]) return false;
  }
  return true;
}

// Calls f(x0, y0, dx, dy, length) for every long run: horizontal ones with (dx, dy) = (1, 0),
// vertical ones with (0, 1).
template <typename F>
void for_each_long_run(const Mask& b, int w, int h, const F& f) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      int end = x;
      while (end < w && b[at(end, y, w)]) ++end;
      if (end - x >= kLongRun) f(x, y, 1, 0, end - x);
      // When no run starts here, end equals x, and the step of one keeps the loop moving.
      x = end > x ? end : x + 1;
    }
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h;) {
      int end = y;
      while (end < h && b[at(x, end, w)]) ++end;
      if (end - y >= kLongRun) f(x, y, 0, 1, end - y);
      y = end > y ? end : y + 1;
    }
  }
}

}  // namespace

Mask input_edges(const uint8_t* luma, int w, int h) {
  Mask e(static_cast<size_t>(w) * h, 0);
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      // The bytes are promoted to int, so differences may be negative before abs. A change of 25
      // across and 15 down gives 40 and just counts.
      const int g = std::abs(luma[at(x + 1, y, w)] - luma[at(x - 1, y, w)]) +
                    std::abs(luma[at(x, y + 1, w)] - luma[at(x, y - 1, w)]);
      e[at(x, y, w)] = g >= kEdgeGradient;
    }
  }
  return e;
}

Mask colour_boundaries(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h) {
  Mask b(static_cast<size_t>(w) * h, 0);
  const auto step = [&](size_t i, size_t j) {
    return std::abs(y[i] - y[j]) + std::abs(u[i] - u[j]) + std::abs(v[i] - v[j]);
  };
  // The step from (x, y) to (x + dx, y + dy), 0 outside the picture.
  const auto step_at = [&](int x, int r, int dx, int dy) {
    // dx and dy are 0 or 1, so checking the start from below and the end from above covers both
    // pixels.
    if (x < 0 || r < 0 || x + dx >= w || r + dy >= h) return 0;
    return step(at(x, r, w), at(x + dx, r + dy, w));
  };
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      bool edge = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int d = step_at(c, r, dx, dy);
        // With steps 2, 6, 4 along a line only the 6 is marked: 6 > 2 and 6 >= 4, while 4 > 6
        // fails.
        edge = edge || (d >= kBoundaryStep && d > step_at(c - dx, r - dy, dx, dy) &&
                        d >= step_at(c + dx, r + dy, dx, dy));
      }
      b[at(c, r, w)] = edge;
    }
  }
  return b;
}

double zigzag_share(const Mask& boundary, int w, int h) {
  const int64_t all = count_of(boundary);
  if (all == 0) return 0;
  // A mask instead of a running sum, so that a pixel shared by a horizontal and a vertical tread
  // counts once.
  Mask tread(boundary.size(), 0);
  for_each_long_run(boundary, w, h, [&](int x0, int y0, int dx, int dy, int length) {
    // The perpendicular sides: up and down for a horizontal run, left and right for a vertical one.
    const int px = dy;
    const int py = dx;
    const int x1 = x0 + (length - 1) * dx;
    const int y1 = y0 + (length - 1) * dy;
    const bool first_back = runs_on(boundary, w, h, x0, y0, -px, -py);
    const bool first_on = runs_on(boundary, w, h, x0, y0, px, py);
    const bool last_back = runs_on(boundary, w, h, x1, y1, -px, -py);
    const bool last_on = runs_on(boundary, w, h, x1, y1, px, py);
    // A horizontal run from (10, 20) of length 8 ends at (17, 20); it is a tread if the boundary
    // also covers (10, 15) to (10, 19) and (17, 21) to (17, 25).
    if ((first_back && last_on) || (first_on && last_back)) {
      for (int k = 0; k < length; ++k) tread[at(x0 + k * dx, y0 + k * dy, w)] = 1;
    }
  });
  return static_cast<double>(count_of(tread)) / static_cast<double>(all);
}

double blocky_per_mp(const Mask& boundary, const Mask& edges, int w, int h) {
  Mask blocky(boundary.size(), 0);
  const auto near_edge = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int nx = x + dx;
        const int ny = y + dy;
        // The limit of 6 drops just the four corners of the 5 x 5 square (4 + 4 = 8) and keeps
        // offsets such as (2, 1), which give 5.
        if (dx * dx + dy * dy > 6 || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (edges[at(nx, ny, w)]) return true;
      }
    }
    return false;
  };
  for_each_long_run(boundary, w, h, [&](int x0, int y0, int dx, int dy, int length) {
    for (int k = 0; k < length; ++k) {
      const int x = x0 + k * dx;
      const int y = y0 + k * dy;
      if (!near_edge(x, y)) blocky[at(x, y, w)] = 1;
    }
  });
  return 1e6 * static_cast<double>(count_of(blocky)) / (static_cast<double>(w) * h);
}

double aligned_share(const Mask& boundary, const Mask& edges, int w, int h) {
  int64_t all = 0;
  int64_t aligned = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!boundary[at(x, y, w)]) continue;
      ++all;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < w && ny < h && edges[at(nx, ny, w)];
        }
      }
      aligned += near;
    }
  }
  return all == 0 ? 0 : static_cast<double>(aligned) / static_cast<double>(all);
}

double specks_per_mp(const uint8_t* luma, int w, int h) {
  Mask dark(static_cast<size_t>(w) * h, 0);
  for (int y = 4; y + 4 < h; ++y) {
    for (int x = 4; x + 4 < w; ++x) {
      int ring = 0;
      // Each side takes 8 pixels and leaves its last corner to the next side, so the 32 ring
      // pixels are each added once.
      for (int k = -4; k < 4; ++k) {
        ring += luma[at(x + k, y - 4, w)] + luma[at(x + 4, y + k, w)] + luma[at(x - k, y + 4, w)] +
                luma[at(x - 4, y - k, w)];
      }
      // Compares against the ring's sum to avoid a rounded mean: with a ring of 200 throughout,
      // 170 is dark (6400 <= 6400) and 171 is not.
      dark[at(x, y, w)] = 32 * (luma[at(x, y, w)] + kSpeckDepth) <= ring;
    }
  }
  // Blobs by a flood fill that keeps counting past a speck's size.
  int64_t specks = 0;
  std::vector<size_t> stack;
  for (size_t start = 0; start < dark.size(); ++start) {
    if (dark[start] != 1) continue;
    int64_t size = 0;
    dark[start] = 2;
    stack.push_back(start);
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      ++size;
      const int x = static_cast<int>(i % w);
      const int y = static_cast<int>(i / w);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || dark[at(nx, ny, w)] != 1) continue;
          // Marked when pushed, not when popped, so no pixel enters the stack twice and size stays
          // exact.
          dark[at(nx, ny, w)] = 2;
          stack.push_back(at(nx, ny, w));
        }
      }
    }
    // Large blobs are filled to the end too; stopping early would leave pixels at 1 that later
    // starts would count as new specks.
    specks += size <= kLargestSpeck;
  }
  return 1e6 * static_cast<double>(specks) / (static_cast<double>(w) * h);
}

}  // namespace sty::bench
