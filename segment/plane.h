// Sizes of the per-pixel planes of the segmentation.
#ifndef STY_SEGMENT_PLANE_H_
#define STY_SEGMENT_PLANE_H_

#include <cstddef>
#include <cstdint>

namespace sty::segment {

// Number of pixels of a width x height plane; 0 unless both sides are positive.
inline size_t plane_size(int32_t width, int32_t height) {
  return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

}  // namespace sty::segment

#endif  // STY_SEGMENT_PLANE_H_
