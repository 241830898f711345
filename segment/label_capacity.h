// How many labels the label-indexed arrays (regions, reindexTable) have room for.
#ifndef STY_SEGMENT_LABEL_CAPACITY_H_
#define STY_SEGMENT_LABEL_CAPACITY_H_

#include <cstdint>

namespace sty {

// Labels carried over from the previous frame stay at or below its region count, at most P = w * h,
// and every new region of a frame has at least one pixel, so no label of a frame exceeds 2P. The
// label-indexed arrays hold labels 0 ... 2P.
inline int64_t label_capacity(int32_t width, int32_t height) {
  const int64_t p = static_cast<int64_t>(width) * height;
  return p > 0 ? 2 * p : 0;
}

// How far the label-indexed arrays of one segmentation reach: labels 0 ... capacity. A model made
// by CS_CreateTrappedballSegmentation has label_capacity and keeps it; a context's starts smaller
// and grows when a frame numbers its regions past it, up to label_capacity.
struct LabelRoom {
  int64_t capacity;
  bool grows;
};

inline LabelRoom full_label_room(int32_t width, int32_t height) {
  return {label_capacity(width, height), false};
}

}  // namespace sty

#endif  // STY_SEGMENT_LABEL_CAPACITY_H_
