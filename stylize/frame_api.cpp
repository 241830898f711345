// The frame API: one process-wide context behind the three calls and the three globals.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/planes.h"
#include "resample/chroma_layout.h"
#include "stylize/context.h"
#include "stylize/pipeline.h"
#include "stylizeTamro/stylize.h"

StylizationModel* GStyleModel = nullptr;
SegmentationModel* GSegmentModel = nullptr;
uint8_t* outImg = nullptr;

namespace {

// The context the three calls share; the globals point into it.
StyContext* g_frame_api_context = nullptr;

// A packed frame of width x height in its layout: I420's U and V planes, or NV21's V/U pairs.
sty::YuvPlanes packed_frame(uint8_t* frame, int32_t width, int32_t height, bool i420) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(width) * height;
  if (i420) return {frame, frame + n, frame + n + n / 4, width, width / 2, 1};
  return {frame, frame + n + 1, frame + n, width, width, 2};
}

}  // namespace

uint8_t* Init_Stylization(int32_t width, int32_t height) {
  Clear_Stylization();
  if (!sty::supported_frame_size(width, height)) return nullptr;
  g_frame_api_context = sty::create_context(width, height, nullptr, nullptr, true);
  if (!g_frame_api_context) return nullptr;
  g_frame_api_context->result_shown = true;
  GStyleModel = &g_frame_api_context->style;
  GSegmentModel = &g_frame_api_context->seg;
  outImg = g_frame_api_context->result;
  return outImg;
}

int32_t Processing_Stylization(uint8_t* frame, int32_t width, int32_t height, int32_t style,
                               int32_t format) {
  if (!g_frame_api_context) return STY_ERR_NOT_INITIALISED;
  if (!frame) return STY_ERR_NULL_FRAME;
  if (width != GStyleModel->width || height != GStyleModel->height) return STY_ERR_SIZE_MISMATCH;
  if (style < 0 || style >= STY_STYLE_COUNT) return STY_ERR_BAD_STYLE;
  const sty::YuvPlanes planes = packed_frame(frame, width, height, format == STY_FORMAT_I420);
  return sty::pipeline::run_frame(g_frame_api_context, planes, planes, style) ? STY_OK
                                                                              : STY_ERR_NO_MEMORY;
}

void Clear_Stylization(void) {
  sty_destroy(g_frame_api_context);
  g_frame_api_context = nullptr;
  GStyleModel = nullptr;
  GSegmentModel = nullptr;
  outImg = nullptr;
}

void CS_ChangeInputFormat(uint8_t* frame, int32_t width, int32_t height) {
  // Sizes without a whole chroma plane, or beyond the frame API's limit, are left alone: their
  // byte counts need not even be representable.
  if (!frame || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 ||
      static_cast<int64_t>(width) * height > STY_MAX_PIXELS) {
    return;
  }
  const int32_t n = width * height;
  const int32_t pairs = n >> 2;
  uint8_t* vu = static_cast<uint8_t*>(sty::alloc_array(n >> 1, 1));
  if (!vu) return;  // out of memory: the frame stays I420
  // Same pair order as the frame API's own I420 input; one chroma row after another.
  const sty::resample::ChromaLayoutKernels& layout = sty::resample::chroma_layout_kernels();
  const int32_t row_pairs = width >> 1;
  for (int32_t r = 0; r < (height >> 1); ++r) {
    const int32_t k = r * row_pairs;
    layout.interleave(frame + n + k, frame + n + pairs + k, vu + 2 * k, row_pairs);
  }
  std::memcpy(frame + n, vu, static_cast<size_t>(n >> 1));
  std::free(vu);
}
