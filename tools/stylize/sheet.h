// A contact sheet of the nine styles.
#ifndef STY_TOOLS_STYLIZE_SHEET_H_
#define STY_TOOLS_STYLIZE_SHEET_H_

#include <vector>

#include "picture.h"

namespace sty::tool {

constexpr int kSheetColumns = 3;

// Tiles of one size in a 3 x 3 grid, row by row, each marked with its index in the top-left corner.
RgbImage contact_sheet(std::vector<RgbImage> tiles);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_SHEET_H_
