/*
 * Replays one clip frame stage by stage on private models and proves that the result equals what
 * the frame API produces, so that single stages can be timed alone. Building a state runs the
 * frame API first, copies the memory it leaves, then replays the next frame, keeping after each
 * stage a digest of its outputs and the arrays that later restores need. A benchmark then calls
 * rewind_to once and repeats restore_inputs and run, and outputs_match_replay compares the final
 * digest with the replay's. The snapshots must exist before any restore or comparison.
 */
#include "stage_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "segment/segmentation_model.h"
#include "stylize/style_model.h"
#include "stylizeTamro/models.h"
#include "stylizeTamro/stylize.h"

namespace sty::bench {
namespace {

constexpr int kFramesBefore = 4;  // stylized by the frame API before the replayed frame
constexpr int32_t kStyle = 0;
constexpr size_t kEdgeCurveEntries = 256;

constexpr uint64_t kFnvBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Folds the bytes into a running 64-bit FNV-1a hash: exclusive-or first, then a multiply that
// wraps modulo 2^64. Passing the previous result back in chains several arrays, as if they lay one
// after another in memory.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

}  // namespace

// A state whose build failed is kept as well, so later calls for that size get the same error()
// without another attempt. Nothing here locks the map, so calls must not overlap.
StageState& StageState::at(FrameSize size) {
  static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<StageState>> states;
  std::unique_ptr<StageState>& state = states[{size.width, size.height}];
  if (!state) state.reset(new StageState(size));
  return *state;
}

// A failure in build() throws nothing of its own; it only sets error_, which callers must check
// before they rewind or run.
StageState::StageState(FrameSize size)
    : size_(size), qcif_(size.width == 176 && size.height == 144) {
  build();
}

// Also runs for a state whose build stopped early, so both clear calls can meet models that were
// only partly allocated.
StageState::~StageState() {
  CS_ClearStyModel(&style_);
  CS_ClearSegmentationModel(&seg_);
}

void StageState::build() {
  const Clip& clip = clip_at(size_);
  std::vector<uint8_t> buffer(size_.frame_bytes());
  // Processing_Stylization writes its result over its input, so each call starts from a fresh copy
  // and the clip stays intact; after the last call the buffer holds the reference picture.
  auto stylize = [&](int index) {
    const std::vector<uint8_t>& frame = clip.frame(Layout::kNv21, index);
    std::copy(frame.begin(), frame.end(), buffer.begin());
    return Processing_Stylization(buffer.data(), size_.width, size_.height, kStyle, 0);
  };

  CS_CreateStylizationModel(&style_, size_.width, size_.height, 1);
  CS_CreateTrappedballSegmentation(&seg_, size_.width >> 1, size_.height >> 1);
  // Both models are checked together after both create calls, before anything reads their arrays.
  if (!style_model_complete(&style_) || !segmentation_model_complete(&seg_)) {
    error_ = "the models could not be allocated";
    return;
  }
  if (!Init_Stylization(size_.width, size_.height)) {
    error_ = "Init_Stylization failed";
    return;
  }
  for (int n = 0; n < kFramesBefore; ++n) stylize(clip_frame_index(n, clip.frame_count()));

  // The memory is copied between two frames: after the fourth, and before the fifth call moves it
  // on. prevColor has 3 bytes a pixel, prevLabels one label.
  const size_t small = static_cast<size_t>(style_.smallWidth) * style_.smallHeight;
  memory_.prevColor.assign(GStyleModel->prevColor, GStyleModel->prevColor + 3 * small);
  memory_.prevLabels.assign(GStyleModel->prevLabels, GStyleModel->prevLabels + small);
  memory_.prevRegionCount = GStyleModel->prevRegionCount;
  memory_.frameCount = GStyleModel->frameCount;
  memory_.edgeMapArray.assign(GStyleModel->edgeMapArray,
                              GStyleModel->edgeMapArray + kEdgeCurveEntries);

  // Frames 0 ... 3 of the sequence built the memory, so number 4 is the one replayed;
  // clip_frame_index maps it to a clip position.
  const int replayed = clip_frame_index(kFramesBefore, clip.frame_count());
  const int32_t status = stylize(replayed);
  // Cleared before the status is looked at, so the frame API is shut down on failure too.
  Clear_Stylization();
  if (status != STY_OK) {
    error_ = "Processing_Stylization failed";
    return;
  }

  working_ = clip.frame(Layout::kNv21, replayed);
  out_.assign(size_.frame_bytes(), 0);
  replay();
  // Compares every byte, luma and chroma; from here on the snapshots can stand for the frame API.
  if (out_ != buffer) {
    error_ = "the stage-by-stage replay differs from Processing_Stylization";
    return;
  }
  // The driver in one call must agree with its passes.
  rewind_to(Step::kSegment);
  run(Step::kSegment);
  if (!outputs_match_replay(Step::kSegment)) {
    error_ = "CS_TrappedBallSegment differs from its passes";
  }
}

// Runs the steps numbered below kSegment in order, starting from the saved frame memory. kSegment
// itself is left out because it repeats work that the separate passes do.
void StageState::replay() {
  restore_memory();
  const size_t pixels = static_cast<size_t>(seg_.width) * seg_.height;
  for (int i = 0; i < static_cast<int>(Step::kSegment); ++i) {
    const Step step = static_cast<Step>(i);
    run(step);
    Snapshot& snapshot = snapshots_[i];
    // Bounds the count before it sizes a read. With a 640 x 360 segmentation, pixels is 230400 and
    // the count stays within 0 ... 460800.
    const int32_t count =
        std::clamp<int32_t>(seg_.regionCount, 0, static_cast<int32_t>(2 * pixels));
    // Only what restore_inputs hands back to a later stage is kept.
    switch (step) {
      // The cases fall through from the stage that keeps most to those that keep least: kFill1
      // saves distances, regions and labels, kRebuildLabSums regions and labels, the others labels
      // and their count.
      case Step::kFill1:  // the final pass also reads the distances the first pass left
        snapshot.bestDistance.assign(seg_.bestDistance, seg_.bestDistance + pixels);
        [[fallthrough]];
      case Step::kRebuildLabSums:
        snapshot.regions.assign(seg_.regions, seg_.regions + count + 1);
        [[fallthrough]];
      case Step::kGrow:
      case Step::kFill4:
      case Step::kGrowFinal:
        snapshot.labels.assign(seg_.labels, seg_.labels + pixels);
        snapshot.regionCount = seg_.regionCount;
        break;
      case Step::kAverage:
        snapshot.regionColor.assign(seg_.regionColor, seg_.regionColor + 3 * count);
        break;
      case Step::kEnlarge:
        snapshot.outLuma.assign(out_.begin(), out_.begin() + size_.pixels());
        break;
      default:
        break;
    }
    snapshot.digest = output_digest(step);
  }
  // The driver ends where its last pass does.
  snapshots_[static_cast<int>(Step::kSegment)].digest = output_digest(Step::kSegment);
}

void StageState::run(Step step) {
  test::run_step(step, {&style_, &seg_, working_.data(), out_.data(), kStyle, qcif_});
}

// Replays from the frame's start instead of loading snapshots, since those hold only part of the
// state. kSegment begins where kRebuildLabSums does, because the driver includes that pass.
void StageState::rewind_to(Step step) {
  restore_memory();
  const Step first = step == Step::kSegment ? Step::kRebuildLabSums : step;
  for (int i = 0; i < static_cast<int>(first); ++i) run(static_cast<Step>(i));
}

void StageState::restore_memory() {
  std::copy(memory_.prevColor.begin(), memory_.prevColor.end(), style_.prevColor);
  std::copy(memory_.prevLabels.begin(), memory_.prevLabels.end(), style_.prevLabels);
  std::copy(memory_.edgeMapArray.begin(), memory_.edgeMapArray.end(), style_.edgeMapArray);
  style_.prevRegionCount = memory_.prevRegionCount;
  style_.frameCount = memory_.frameCount;
}

void StageState::restore_labels(const Snapshot& from) {
  std::memcpy(seg_.labels, from.labels.data(), from.labels.size() * sizeof(int32_t));
  seg_.regionCount = from.regionCount;
}

void StageState::restore_regions(const Snapshot& from) {
  std::memcpy(seg_.regions, from.regions.data(), from.regions.size() * sizeof(RegionColorModel));
}

// Each case reads the snapshot of the stage just before, or of the last one that wrote the array.
// The cases must stay in step with restores_anything and restored_bytes.
void StageState::restore_inputs(Step step) {
  switch (step) {
    case Step::kSegment:  // the carried-over labels; the driver rebuilds their sums itself
      restore_labels(after(Step::kRebuildLabSums));
      break;
    case Step::kGrow:
      restore_labels(after(Step::kRebuildLabSums));
      restore_regions(after(Step::kRebuildLabSums));
      break;
    case Step::kFill4:
      restore_labels(after(Step::kGrow));
      break;
    case Step::kFill1:
      restore_labels(after(Step::kFill4));
      break;
    // The final growth needs three arrays back: it changes labels and distances, and reads region
    // records together with them.
    case Step::kGrowFinal: {
      const Snapshot& from = after(Step::kFill1);
      restore_labels(from);
      restore_regions(from);
      std::memcpy(seg_.bestDistance, from.bestDistance.data(),
                  from.bestDistance.size() * sizeof(int32_t));
      break;
    }
    case Step::kReindex:
      restore_labels(after(Step::kGrowFinal));
      break;
    // kTransfer recolours regionColor in place; without the averages put back, a second run would
    // transfer colours already transferred.
    case Step::kTransfer: {
      const std::vector<uint8_t>& means = after(Step::kAverage).regionColor;
      std::memcpy(seg_.regionColor, means.data(), means.size());
      break;
    }
    // Only the luma is put back, so the chroma in out_ stays as it was.
    case Step::kEdge: {
      const std::vector<uint8_t>& luma = after(Step::kEnlarge).outLuma;
      std::memcpy(out_.data(), luma.data(), luma.size());
      break;
    }
    default:
      break;
  }
}

// Static, so that benchmarks can be registered before any state is built.
bool StageState::restores_anything(Step step) {
  switch (step) {
    case Step::kSegment:
    case Step::kGrow:
    case Step::kFill4:
    case Step::kFill1:
    case Step::kGrowFinal:
    case Step::kReindex:
    case Step::kTransfer:
    case Step::kEdge:
      return true;
    default:
      return false;
  }
}

// Sizes come from the snapshots themselves: 230400 labels of 4 bytes make 921600 bytes.
size_t StageState::restored_bytes(Step step) const {
  auto labels = [](const Snapshot& s) { return s.labels.size() * sizeof(int32_t); };
  auto regions = [](const Snapshot& s) { return s.regions.size() * sizeof(RegionColorModel); };
  switch (step) {
    case Step::kSegment:
      return labels(after(Step::kRebuildLabSums));
    case Step::kGrow:
      return labels(after(Step::kRebuildLabSums)) + regions(after(Step::kRebuildLabSums));
    case Step::kFill4:
      return labels(after(Step::kGrow));
    case Step::kFill1:
      return labels(after(Step::kFill4));
    case Step::kGrowFinal: {
      const Snapshot& from = after(Step::kFill1);
      return labels(from) + regions(from) + from.bestDistance.size() * sizeof(int32_t);
    }
    case Step::kReindex:
      return labels(after(Step::kGrowFinal));
    case Step::kTransfer:
      return after(Step::kAverage).regionColor.size();
    case Step::kEdge:
      return after(Step::kEnlarge).outLuma.size();
    default:
      return 0;
  }
}

bool StageState::outputs_match_replay(Step step) const {
  return output_digest(step) == after(step).digest;
}

// Hashes what the step writes, so equal digests mean that a repeated run gave the same outputs.
// Fields go in one by one where a record also holds values not to be compared.
uint64_t StageState::output_digest(Step step) const {
  const size_t pixels = static_cast<size_t>(seg_.width) * seg_.height;
  // A luma plane plus two quarter-size chroma planes: 640 x 360 gives 230400 * 3 / 2 = 345600
  // bytes.
  const size_t small_frame = static_cast<size_t>(style_.smallWidth) * style_.smallHeight * 3 / 2;
  const size_t count = static_cast<size_t>(
      std::clamp<int32_t>(seg_.regionCount, 0, static_cast<int32_t>(2 * pixels)));
  uint64_t hash = kFnvBasis;
  auto add = [&hash](const void* data, size_t size) { hash = fnv1a(hash, data, size); };
  // The count is hashed with the labels, so a wrong regionCount shows even when each label agrees.
  auto add_labels = [&] {
    add(seg_.labels, pixels * sizeof(int32_t));
    add(&seg_.regionCount, sizeof seg_.regionCount);
  };
  switch (step) {
    case Step::kReduce:
      add(style_.smallFrame, small_frame);
      break;
    case Step::kLoad:
      add(seg_.color, 3 * pixels);
      add(seg_.lab, 3 * pixels);
      add(seg_.edgeMask, pixels);
      add_labels();
      break;
    case Step::kRebuildLabSums:  // colour sums are stale until re-indexing
      // The bound is inclusive because records run from 0 to regionCount.
      for (size_t r = 0; r <= count; ++r) {
        add(seg_.regions[r].labSum, sizeof seg_.regions[r].labSum);
        add(&seg_.regions[r].pixelCount, sizeof seg_.regions[r].pixelCount);
      }
      break;
    case Step::kGrow:
    case Step::kGrowFinal:
      add(seg_.bestDistance, pixels * sizeof(int32_t));
      add_labels();
      break;
    case Step::kPropagate:
    case Step::kFill4:
    case Step::kFill1:
    case Step::kReindex:
    case Step::kSegment:
      add_labels();
      break;
    case Step::kAverage:
      add(seg_.regionColor, 3 * count);
      add(seg_.regionSizes, count * sizeof(int32_t));
      break;
    case Step::kTransfer:
      add(seg_.regionColor, 3 * count);
      break;
    case Step::kPaint:
      add(style_.paintedFrame, small_frame);
      break;
    case Step::kEnlarge:
    case Step::kEdge:
      add(out_.data(), out_.size());
      break;
    case Step::kRemember:
      add(style_.prevLabels, pixels * sizeof(int32_t));
      add(style_.prevColor, 3 * pixels);
      add(&style_.prevRegionCount, sizeof style_.prevRegionCount);
      break;
  }
  return hash;
}

}  // namespace sty::bench
