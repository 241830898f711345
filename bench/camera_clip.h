// Synthetic camera clips for the flicker benchmark, made at run time from the sample photos: what
// a camera adds to a still picture (sensor noise at two levels, slow exposure drift, a handheld
// shake, a slow pan or zoom, texture moving in the wind, a moving object, a cut), with nothing
// left to chance: the same frames on every run.
#ifndef STY_BENCH_CAMERA_CLIP_H_
#define STY_BENCH_CAMERA_CLIP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "clip.h"

namespace sty::bench {

struct CameraClipInfo {
  const char* name;
  const char* character;  // one line: what the clip is like
};

// The clips this file makes, in the order the benchmark prints them.
const std::vector<CameraClipInfo>& camera_clips();

// A camera clip, and the same frames without the sensor noise (NV21): where the scene itself is
// still, whatever the noise does.
struct CameraClip {
  Clip clip;
  std::vector<std::vector<uint8_t>> clean_nv21;
};

// The named clip (320 x 240, 30 frames) made from the photos in photo_dir; exits on an unknown
// name or a missing photo.
CameraClip make_camera_clip(const std::string& name, const std::string& photo_dir);

}  // namespace sty::bench

#endif  // STY_BENCH_CAMERA_CLIP_H_
