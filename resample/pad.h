// Pictures of any size on the working grid: padding by repeating the last column and row, and the
// crop back.
#ifndef STY_RESAMPLE_PAD_H_
#define STY_RESAMPLE_PAD_H_

#include <cstdint>

#include "base/planes.h"

namespace sty::resample {

// Samples of a chroma row or column of a 4:2:0 picture whose luma side is side: odd sides round
// up, as I420, Y4M and ffmpeg keep them.
inline int32_t chroma_side(int32_t side) { return (side + 1) >> 1; }

// Copies the width x height picture, in any layout, into padded: planar chroma (pixel stride 1),
// padded_width x padded_height, each at least the picture's side and even. The last column and the
// last row of every plane are repeated into the margin. Part part of parts fills its band of
// padded's rows; the parts may run in any order or at once.
void pad_picture(const YuvPlanes& picture, int32_t width, int32_t height, const YuvPlanes& padded,
                 int32_t padded_width, int32_t padded_height, int32_t part = 0, int32_t parts = 1);

// Copies the top-left width x height of padded (planar chroma) into picture, in picture's layout;
// part part of parts copies its band of the picture's rows.
void crop_picture(const YuvPlanes& padded, const YuvPlanes& picture, int32_t width, int32_t height,
                  int32_t part = 0, int32_t parts = 1);

}  // namespace sty::resample

#endif  // STY_RESAMPLE_PAD_H_
