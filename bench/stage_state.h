// One real frame's state before each stage, on models of the benchmark's own, so that a single
// stage can run again and again from the same start.
#ifndef STY_BENCH_STAGE_STATE_H_
#define STY_BENCH_STAGE_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "clip.h"
#include "pipeline/stage_replay.h"
#include "stylizeTamro/types.h"

namespace sty::bench {

using test::kStepCount;
using test::Step;

class StageState {
 public:
  // The state at this size, built on first use and kept: the frame API stylizes the first frames of
  // the clip, then the next frame is replayed stage by stage on a copy of the frame memory they
  // left.
  static StageState& at(FrameSize size);

  StageState(const StageState&) = delete;
  StageState& operator=(const StageState&) = delete;
  ~StageState();

  // Empty, or why the replay cannot stand for the frame API (its result differed).
  const std::string& error() const { return error_; }

  // Runs one stage on the models as the frame API would.
  void run(Step step);
  // Brings the models to the state just before `step`: frame memory back, earlier stages replayed.
  void rewind_to(Step step);
  // Puts back what `step` changes among its own inputs, so that it can run again; nothing for the
  // stages that only overwrite their outputs. Every copy it makes is listed in restored_bytes.
  void restore_inputs(Step step);
  static bool restores_anything(Step step);
  size_t restored_bytes(Step step) const;
  // Whether the outputs of `step` equal those of the replay, after any number of runs.
  bool outputs_match_replay(Step step) const;

 private:
  // What the replay left after one stage, kept only where a later restore or check needs it.
  struct Snapshot {
    std::vector<int32_t> labels;
    int32_t regionCount = 0;
    std::vector<RegionColorModel> regions;  // records 0 ... regionCount
    std::vector<int32_t> bestDistance;
    std::vector<uint8_t> regionColor;  // 3 bytes for each of regionCount regions
    std::vector<uint8_t> outLuma;
    uint64_t digest = 0;
  };
  // The frame memory that the earlier frames left in the stylization model.
  struct FrameMemory {
    std::vector<uint8_t> prevColor;
    std::vector<int32_t> prevLabels;
    int32_t prevRegionCount = 0;
    uint32_t frameCount = 0;
    std::vector<uint8_t> edgeMapArray;
  };

  explicit StageState(FrameSize size);
  void build();
  void replay();
  void restore_memory();
  void restore_labels(const Snapshot& from);
  void restore_regions(const Snapshot& from);
  uint64_t output_digest(Step step) const;
  const Snapshot& after(Step step) const { return snapshots_[static_cast<int>(step)]; }

  FrameSize size_;
  bool qcif_;
  StylizationModel style_{};
  SegmentationModel seg_{};
  std::vector<uint8_t> working_;  // the replayed NV21 frame
  std::vector<uint8_t> out_;      // the output frame
  FrameMemory memory_;
  Snapshot snapshots_[kStepCount];
  std::string error_;
};

}  // namespace sty::bench

#endif  // STY_BENCH_STAGE_STATE_H_
