#include "sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sty::tool {
namespace {

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

// Digits 0 ... 9, one row of 3 pixels per entry, most significant bit on the left.
constexpr uint8_t kDigits[10][kGlyphHeight] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void fill_rect(RgbImage& image, int x0, int y0, int width, int height, uint8_t value) {
  const int x1 = std::min(x0 + width, image.width);
  const int y1 = std::min(y0 + height, image.height);
  for (int y = std::max(y0, 0); y < y1; ++y) {
    for (int x = std::max(x0, 0); x < x1; ++x) std::memset(image.pixel(x, y), value, 3);
  }
}

// A white digit on a black box at (x, y), glyph pixels of scale x scale, clipped to the tile.
void draw_digit(RgbImage& image, int x, int y, int digit, int scale) {
  fill_rect(image, x, y, (kGlyphWidth + 2) * scale, (kGlyphHeight + 2) * scale, 0);
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int col = 0; col < kGlyphWidth; ++col) {
      if (kDigits[digit][row] & (4 >> col)) {
        fill_rect(image, x + (col + 1) * scale, y + (row + 1) * scale, scale, scale, 255);
      }
    }
  }
}

void blit(RgbImage& dst, const RgbImage& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y) {
    std::memcpy(dst.pixel(x0, y0 + y), src.pixel(0, y), static_cast<size_t>(src.width) * 3);
  }
}

}  // namespace

RgbImage contact_sheet(std::vector<RgbImage> tiles) {
  const int width = tiles.front().width;
  const int height = tiles.front().height;
  const int rows = (static_cast<int>(tiles.size()) + kSheetColumns - 1) / kSheetColumns;
  RgbImage sheet(width * kSheetColumns, height * rows);
  const int scale = std::max(1, std::min(width, height) / 64);
  for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
    const int x = i % kSheetColumns * width;
    const int y = i / kSheetColumns * height;
    draw_digit(tiles[i], scale, scale, i % 10, scale);
    blit(sheet, tiles[i], x, y);
  }
  return sheet;
}

}  // namespace sty::tool
