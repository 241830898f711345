// The frame API: global state, and one frame's road through every stage.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "edges/darken.h"
#include "regions/label_memory.h"
#include "resample/chroma_layout.h"
#include "segment/frame_load.h"
#include "segment/segmenter.h"
#include "base/cpu.h"
#include "stylizeTamro/color.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"
#include "stylizeTamro/stylize.h"

StylizationModel* GStyleModel = nullptr;
SegmentationModel* GSegmentModel = nullptr;
uint8_t* outImg = nullptr;

namespace {

constexpr int32_t kEdgeCurveThreshold = 20;
constexpr int32_t kStyleCount = 9;

// The V/U pairs of an I420 frame's chroma; kept between calls so a stream of I420 frames allocates
// once. The stages read the luma from the caller's frame, as they do for NV21.
uint8_t* g_i420_chroma = nullptr;

// What the last frame's segmentation left clear: the next one need not clear it again.
sty::segment::ClearFrom g_segmentation_clear = sty::segment::kNothingClear;

bool valid_frame_size(int32_t width, int32_t height) {
  return width > 0 && width % 8 == 0 && height > 0 && height % 4 == 0 &&
         static_cast<int64_t>(width) * height <= STY_MAX_PIXELS;
}

bool style_model_complete(const StylizationModel* m) {
  return m->smallFrame && m->prevColor && m->edgeMapArray && m->prevLabels && m->paintedFrame &&
         m->smoothLuma && m->edgeStrength && m->xIndex && m->yIndex;
}

bool segmentation_model_complete(const SegmentationModel* s) {
  return s->color && s->lab && s->edgeMask && s->regions && s->reindexTable && s->labels &&
         s->regionSizes && s->integral && s->regionColor && s->fifo && s->heap && s->ballMask &&
         s->blockMask && s->bestDistance && s->regionHsv && s->regionStyled;
}

// Stage a on a working frame whose chroma pairs need not follow its luma: the two planes that
// CS_LoadStylizationModeldata reduces at the pipeline's scaleShift of 1.
void reduce_working_frame(const StylizationModel* s, const uint8_t* luma, const uint8_t* chroma,
                          bool qcif) {
  const auto shrink = qcif ? CS_ShrinkData_Qcif : CS_ShrinkData;
  shrink(s, luma, s->smallFrame, 1);
  shrink(s, chroma, s->smallFrame + s->smallWidth * s->smallHeight, 2);
}

// Stage i and the output copy in one pass over the rows: CS_AdapativeEdge on outImg, each darkened
// luma row copied to frame while it is in cache, then the chroma in the frame's own layout.
void finish_frame(const StylizationModel* s, const uint8_t* luma, uint8_t* frame, bool i420) {
  sty::edges::darken_luma(s, luma, outImg, frame);
  const int32_t n = s->width * s->height;
  if (!i420) {
    std::memcpy(frame + n, outImg + n, static_cast<size_t>(n >> 1));
    return;
  }
  sty::resample::ChromaLayoutKernels layout;
  sty::resample::init_chroma_layout_kernels(&layout, sty::cpu_flags());
  layout.deinterleave(outImg + n, frame + n, frame + n + (n >> 2), n >> 2);
}

}  // namespace

uint8_t* Init_Stylization(int32_t width, int32_t height) {
  Clear_Stylization();
  if (!valid_frame_size(width, height)) return nullptr;

  GStyleModel = static_cast<StylizationModel*>(std::calloc(1, sizeof(StylizationModel)));
  GSegmentModel = static_cast<SegmentationModel*>(std::calloc(1, sizeof(SegmentationModel)));
  if (GStyleModel) CS_CreateStylizationModel(GStyleModel, width, height, 1);
  if (GSegmentModel) CS_CreateTrappedballSegmentation(GSegmentModel, width >> 1, height >> 1);
  const int32_t n = width * height;
  outImg = static_cast<uint8_t*>(std::malloc((static_cast<size_t>(n) * 3) / 2));

  if (!GStyleModel || !GSegmentModel || !outImg || !style_model_complete(GStyleModel) ||
      !segmentation_model_complete(GSegmentModel)) {
    Clear_Stylization();
    return nullptr;
  }
  return outImg;
}

int32_t Processing_Stylization(uint8_t* frame, int32_t width, int32_t height, int32_t style,
                               int32_t format) {
  if (!GStyleModel) return STY_ERR_NOT_INITIALISED;
  if (!frame) return STY_ERR_NULL_FRAME;
  if (width != GStyleModel->width || height != GStyleModel->height) return STY_ERR_SIZE_MISMATCH;
  if (style < 0 || style >= kStyleCount) return STY_ERR_BAD_STYLE;

  const int32_t n = width * height;
  const int32_t pairs = n >> 2;
  const bool i420 = format == STY_FORMAT_I420;

  const uint8_t* chroma = frame + n;  // the working frame's V/U pairs
  if (i420) {
    if (!g_i420_chroma) {
      g_i420_chroma = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n >> 1)));
    }
    if (!g_i420_chroma) return STY_ERR_NO_MEMORY;
    sty::resample::ChromaLayoutKernels layout;
    sty::resample::init_chroma_layout_kernels(&layout, sty::cpu_flags());
    layout.interleave(frame + n, frame + n + pairs, g_i420_chroma, pairs);
    chroma = g_i420_chroma;
  }

  StylizationModel* s = GStyleModel;
  SegmentationModel* g = GSegmentModel;
  if (s->frameCount == 0) CS_ComputeEdgeMapArray(s, kEdgeCurveThreshold);

  const bool qcif = width == 176 && height == 144;
  reduce_working_frame(s, frame, chroma, qcif);
  // CS_LoadOneFrame(_Qcif) then CS_PropagationLabel, with the clear of the labels folded into the
  // carry-over, which decides every label anyway.
  sty::segment::load_frame_keeping_labels(g, s->smallFrame);
  sty::regions::clear_and_propagate_labels(s, g);
  g_segmentation_clear = sty::segment::trapped_ball_segment(g, g_segmentation_clear);
  CS_ComputeAveColor(g);
  CS_TransferColor(g, style);
  CS_LoadMeanColorData(s, g);
  if (qcif) {
    CS_MagnifyData_Qcif(s, outImg);
  } else {
    CS_MagnifyData(s, outImg);
  }
  // Stage j reads only the segmentation, so it may go before the edge overlay and output copy.
  CS_DataPrepare(s, g);
  finish_frame(s, frame, frame, i420);
  return STY_OK;
}

void Clear_Stylization(void) {
  if (GStyleModel) {
    CS_ClearStyModel(GStyleModel);
    std::free(GStyleModel);
    GStyleModel = nullptr;
  }
  if (GSegmentModel) {
    CS_ClearSegmentationModel(GSegmentModel);
    std::free(GSegmentModel);
    GSegmentModel = nullptr;
  }
  std::free(outImg);
  outImg = nullptr;
  std::free(g_i420_chroma);
  g_i420_chroma = nullptr;
  g_segmentation_clear = sty::segment::kNothingClear;
}

void CS_ChangeInputFormat(uint8_t* frame, int32_t width, int32_t height) {
  const int32_t n = width * height;
  const int32_t pairs = n >> 2;
  uint8_t* vu = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n >> 1), 1));
  if (!vu) return;  // out of memory: the frame stays I420
  // Same pair order as the frame API's own I420 input; one chroma row after another.
  sty::resample::ChromaLayoutKernels layout;
  sty::resample::init_chroma_layout_kernels(&layout, sty::cpu_flags());
  const int32_t row_pairs = width >> 1;
  for (int32_t r = 0; r < (height >> 1); ++r) {
    const int32_t k = r * row_pairs;
    layout.interleave(frame + n + k, frame + n + pairs + k, vu + 2 * k, row_pairs);
  }
  std::memcpy(frame + n, vu, static_cast<size_t>(n >> 1));
  std::free(vu);
}
