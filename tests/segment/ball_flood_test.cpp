// The flood of the trapped-ball fill against flooding every area from its first pixel through a
// queue, on the caller and in bands on 2-4 threads: the same labels, region count, records and
// label room, on real ball masks and on planted ones whose areas cross the bands' seams, are too
// many for the runs' first slots, or are more than the label room takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/workers.h"
#include "segment/ball_flood.h"
#include "segment/lab_records.h"
#include "segment/label_capacity.h"
#include "segment_model.h"
#include "stylizeTamro/segment.h"
#include "support/test_support.h"

namespace {

using sty::test::SegmentModel;

// Scans the pixels in raster order and floods each ball pixel without a label, with the next label,
// across its 4-neighbours with a ball and no label, labelling a pixel when it is queued; stops at
// the first area the room has no label for.
bool flood_one_area_after_another(SegmentationModel* seg, sty::LabelRoom* room) {
  const int32_t w = seg->width, h = seg->height;
  const auto free_ball = [&](int32_t x, int32_t y) {
    const int32_t i = y * w + x;
    return x >= 0 && x < w && y >= 0 && y < h && seg->ballMask[i] != 0 && seg->labels[i] == 0;
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!free_ball(x, y)) continue;
      bool out_of_memory = false;
      if (seg->regionCount < 0 ||
          !sty::segment::room_for_label(seg, room, int64_t{seg->regionCount} + 1, &out_of_memory)) {
        return !out_of_memory;
      }
      const int32_t label = ++seg->regionCount;
      RegionColorModel& region = seg->regions[label];
      CS_InitLabmodel(&region);
      std::deque<std::pair<int32_t, int32_t>> queue;
      const auto take = [&](int32_t px, int32_t py) {
        seg->labels[py * w + px] = label;
        CS_AddLabColor(&region, seg->lab + 3 * (py * w + px));
        queue.emplace_back(px, py);
      };
      take(x, y);
      while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        for (int n = 0; n < 4; ++n) {
          if (free_ball(px + dx[n], py + dy[n])) take(px + dx[n], py + dy[n]);
        }
      }
    }
  }
  return true;
}

// The flood's input: ball mask, labels, Lab image and region count, written into a fresh model.
using Planting = std::function<void(SegmentModel& m)>;

struct Room {
  int64_t capacity;  // -1: the model's full arrays
  bool grows;
};

void expect_floods_alike(int32_t w, int32_t h, const Planting& plant,
                         Room room_given = {-1, false}) {
  const auto fresh = [&](SegmentModel& m, sty::LabelRoom* room) {
    const size_t records = static_cast<size_t>(sty::label_capacity(w, h) + 1);
    // Records the flood must not touch show their pattern; so do colour sums it must keep.
    std::memset(m.seg.regions, 0x5A, records * sizeof(RegionColorModel));
    plant(m);
    *room = room_given.capacity < 0 ? sty::full_label_room(w, h)
                                    : sty::LabelRoom{room_given.capacity, room_given.grows};
  };
  SegmentModel want(w, h);
  sty::LabelRoom want_room;
  fresh(want, &want_room);
  ASSERT_TRUE(flood_one_area_after_another(&want.seg, &want_room));
  for (const int32_t threads : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    sty::Workers workers;
    if (threads > 0) {
      ASSERT_TRUE(sty::start_workers(&workers, threads));
    }
    SegmentModel got(w, h);
    sty::LabelRoom got_room;
    fresh(got, &got_room);
    EXPECT_TRUE(sty::segment::flood_balls(&got.seg, &got_room, threads > 0 ? &workers : nullptr));
    if (threads > 0) sty::stop_workers(&workers);
    EXPECT_EQ(got.labels(), want.labels());
    EXPECT_EQ(got.seg.regionCount, want.seg.regionCount);
    EXPECT_EQ(got_room.capacity, want_room.capacity);
    EXPECT_EQ(std::memcmp(got.seg.regions, want.seg.regions,
                          static_cast<size_t>(want_room.capacity + 1) * sizeof(RegionColorModel)),
              0);
  }
}

// Lab bytes that differ from pixel to pixel, so that a pixel summed into the wrong region shows.
void varied_lab(SegmentModel& m) {
  std::mt19937 rng(7);
  for (int32_t y = 0; y < m.h(); ++y) {
    for (int32_t x = 0; x < m.w(); ++x) {
      m.set_lab(
          x, y,
          {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())});
    }
  }
}

// A ball mask drawn one row a string, '#' a ball pixel, 'x' a labelled ball pixel (label 1).
Planting drawn(std::vector<std::string> rows) {
  return [rows](SegmentModel& m) {
    varied_lab(m);
    for (int32_t y = 0; y < m.h(); ++y) {
      for (int32_t x = 0; x < m.w(); ++x) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        m.seg.ballMask[m.index(x, y)] = c != '.';
        m.label(x, y) = c == 'x';
      }
    }
    m.seg.regionCount = 1;
  };
}

// The library's own ball mask of the photo for radius 4, then for radius 1 after the radius-4 fill
// labelled its areas.
TEST(BallFlood, CoffeePhotoBothRadii) {
  const std::vector<uint8_t> photo =
      sty::test::read_file(sty::test::data_path("coffee_600x400.i420"));
  ASSERT_EQ(photo.size(), 600u * 400 * 3 / 2);
  const std::vector<uint8_t> small =
      sty::test::i420_to_nv21(sty::test::resize_i420_nearest(photo, 600, 400, 300, 200), 300, 200);
  for (const int32_t radius : {4, 1}) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    expect_floods_alike(300, 200, [&](SegmentModel& m) {
      CS_LoadOneFrame(&m.seg, small.data());
      if (radius == 1) CS_SegmentFillball(&m.seg, 4);
      // The fill leaves its mask; what it labelled and recorded is undone for the flood.
      const int32_t count = m.seg.regionCount;
      const std::vector<int32_t> before = m.labels();
      CS_SegmentFillball(&m.seg, radius);
      std::memcpy(m.seg.labels, before.data(), before.size() * sizeof(int32_t));
      std::memset(m.seg.regions + count + 1, 0x5A,
                  static_cast<size_t>(m.seg.regionCount - count) * sizeof(RegionColorModel));
      m.seg.regionCount = count;
    });
  }
}

// Every second pixel free: areas of one pixel each, more runs in a row than the first slots hold.
TEST(BallFlood, CheckerboardOfOnePixelAreas) {
  expect_floods_alike(37, 29, [](SegmentModel& m) {
    varied_lab(m);
    std::memset(m.seg.ballMask, 1, static_cast<size_t>(m.w()) * m.h());
    for (int32_t y = 0; y < m.h(); ++y)
      for (int32_t x = 0; x < m.w(); ++x) m.label(x, y) = (x + y) % 2 ? 3 : 0;
    m.seg.regionCount = 3;
  });
}

// Free pixels at random among carried labels and a random ball mask: areas of every shape, in
// frames tall, flat and of odd widths.
TEST(BallFlood, RandomMasksAndCarriedLabels) {
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{61, 47}, Size{13, 90}, Size{200, 5}}) {
    for (const uint32_t one_in : {2u, 3u, 5u}) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + ", one in " +
                   std::to_string(one_in));
      expect_floods_alike(size.w, size.h, [one_in](SegmentModel& m) {
        varied_lab(m);
        std::mt19937 rng(one_in);
        for (int32_t i = 0; i < m.w() * m.h(); ++i) {
          m.seg.ballMask[i] = rng() % 4 != 0;
          m.seg.labels[i] = rng() % one_in == 0 ? 1 + static_cast<int32_t>(rng() % 9) : 0;
        }
        m.seg.regionCount = 9;
      });
    }
  }
}

// Areas whose parts meet only in other bands: a U whose arms join in the bottom row, an arch whose
// legs join in the top row, a comb joined at its back, and a serpentine through every row; between
// them areas whose first pixels come after the first but before the parts that join them. With 4
// threads, 16 bands of 1 or 2 rows.
TEST(BallFlood, AreasJoinedAcrossTheBandSeams) {
  expect_floods_alike(30, 24,
                      drawn({
                          "#..#....#..##########..#.#.#.#", "#..##...#..#........#..#.#.#.#",
                          "#..##...#..#..####..#..#.#.#.#", "#.......#..#..#..#..#..#.#.#.#",
                          "#..x#...#..#..#..#..#..#.#.#.#", "#..#x...#..#..####..#..#.#.#.#",
                          "#.......#..#........#..#.#.#.#", "#.......#..#..#..#..#..#.#.#.#",
                          "#.......#..#........#..#######", "#.......#..#..#..#..#.........",
                          "#.......#..#........#..######.", "#.......#..#...##...#.......#.",
                          "#.......#..#...##...#..######.", "#.......#..#........#..#......",
                          "#.......#..#........#..######.", "#.......#..#........#.......#.",
                          "#...#...#..#........#..######.", "#..#.#..#..#........#..#......",
                          "#.......#..#........#..######.", "#.......#..#........#.......#.",
                          "#.......#..#........#..######.", "#.......#..#........#..#......",
                          "#########..#........#..######.", "..........................##..",
                      }));
}

// One row, one column, one pixel: runs that are whole rows, bands of one row.
TEST(BallFlood, SingleRowsAndColumns) {
  expect_floods_alike(9, 1, drawn({"##.#x#.##"}));
  expect_floods_alike(1, 9, drawn({"#", "#", ".", "#", "x", "#", ".", ".", "#"}));
  expect_floods_alike(1, 1, drawn({"#"}));
}

// Labels run out: with a room that cannot grow the first areas are numbered and the rest stay
// unlabelled; a room that grows does so label by label as the areas need; and a negative count or
// one at the last label numbers nothing.
TEST(BallFlood, RoomForTheFirstAreasOnly) {
  const Planting dots = [](SegmentModel& m) {
    varied_lab(m);
    for (int32_t y = 0; y < m.h(); ++y)
      for (int32_t x = 0; x < m.w(); ++x) m.seg.ballMask[m.index(x, y)] = x % 3 < 2 && y % 2 == 0;
    m.seg.regionCount = 2;
  };
  expect_floods_alike(24, 16, dots, {9, false});
  expect_floods_alike(24, 16, dots, {3, true});
  const int32_t last = static_cast<int32_t>(sty::label_capacity(24, 16));
  for (const int32_t count : {-1, last - 1, last}) {
    SCOPED_TRACE("count " + std::to_string(count));
    expect_floods_alike(24, 16, [&](SegmentModel& m) {
      dots(m);
      m.seg.regionCount = count;
    });
  }
}

}  // namespace
