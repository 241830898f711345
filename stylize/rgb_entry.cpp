// The RGB entry: a packed RGB picture is converted into the context's staging frame (padded to the
// models' size as it is converted), stylized there in place and converted back into the output,
// each conversion in bands on the context's workers. Alpha that goes from input to output is kept
// in the staged alpha plane meanwhile: a quarter of the bytes of reading the input again.
#include <cstdint>

#include "base/planes.h"
#include "base/workers.h"
#include "color/rgb_i420.h"
#include "stylize/context_state.h"
#include "stylize/pipeline.h"
#include "stylizeTamro/context.h"

namespace {

static_assert(STY_RGB24 == sty::color::kRgb24 && STY_BGR24 == sty::color::kBgr24 &&
              STY_RGBA == sty::color::kRgba && STY_BGRA == sty::color::kBgra &&
              STY_ARGB == sty::color::kArgb && STY_ABGR == sty::color::kAbgr);

// The bytes a picture covers, as addresses: the two pictures may lie in unrelated blocks.
struct Span {
  uintptr_t begin;
  uintptr_t end;  // one past the last byte
};

// Checks one picture against the context's size; on success gives the bytes it covers.
int check_picture(const StyContext* context, const StyRgbImage* image, Span* span) {
  if (!image || !image->data) return STY_ERR_NULL_FRAME;
  if (image->format < STY_RGB24 || image->format > STY_ABGR) return STY_ERR_BAD_FORMAT;
  if (image->width != context->width || image->height != context->height) {
    return STY_ERR_SIZE_MISMATCH;
  }
  const int64_t row =
      static_cast<int64_t>(image->width) * sty::color::kPackedFormats[image->format].bytes;
  if (image->stride < row) return STY_ERR_BAD_STRIDE;
  const uint64_t bytes =
      static_cast<uint64_t>(image->height - 1) * static_cast<uint64_t>(image->stride) +
      static_cast<uint64_t>(row);
  if (image->length != 0 && static_cast<uint64_t>(image->length) < bytes) {
    return STY_ERR_BUFFER_TOO_SMALL;
  }
  // A picture that would run past the end of the address space cannot be a real buffer.
  const auto begin = reinterpret_cast<uintptr_t>(image->data);
  if (bytes > UINTPTR_MAX - begin) return STY_ERR_BUFFER_TOO_SMALL;
  *span = {begin, begin + static_cast<uintptr_t>(bytes)};
  return STY_OK;
}

bool same_picture(const StyRgbImage& a, const StyRgbImage& b) {
  return a.data == b.data && a.stride == b.stride && a.format == b.format;
}

}  // namespace

int sty_process_rgb(StyContext* context, const StyRgbImage* input, const StyRgbImage* output,
                    int style) {
  if (!context) return STY_ERR_NOT_INITIALISED;
  if (style < 0 || style >= STY_STYLE_COUNT) return STY_ERR_BAD_STYLE;
  Span in_span{};
  Span out_span{};
  int status = check_picture(context, input, &in_span);
  if (status == STY_OK) status = check_picture(context, output, &out_span);
  if (status != STY_OK) return status;
  if (!same_picture(*input, *output) && in_span.begin < out_span.end &&
      out_span.begin < in_span.end) {
    return STY_ERR_OVERLAP;
  }

  sty::Workers* workers = &context->workers;
  const int32_t parts = sty::band_count(*workers);
  const sty::YuvPlanes staged = sty::staged_planes(*context);
  const sty::color::I420Planes frame{staged.y, staged.u, staged.v, staged.y_stride,
                                     staged.uv_stride};
  const sty::color::PackedPicture picture{input->data, input->stride, input->width, input->height,
                                          input->format};
  const int32_t frame_width = context->style.width;
  const int32_t frame_height = context->style.height;
  const bool alpha_kept = sty::color::kPackedFormats[input->format].a >= 0 &&
                          sty::color::kPackedFormats[output->format].a >= 0;
  uint8_t* alpha = alpha_kept ? sty::staged_alpha(*context) : nullptr;
  sty::for_each_part(workers, parts, [&](int32_t p) {
    sty::color::rgb_to_i420_part(picture, frame, frame_width, frame_height, alpha, p, parts);
  });
  if (!sty::pipeline::run_frame(context, staged, staged, style)) return STY_ERR_NO_MEMORY;
  sty::for_each_part(workers, parts, [&](int32_t p) {
    sty::color::i420_to_rgb_part(frame, output->data, output->stride, output->width, output->height,
                                 output->format, alpha, p, parts);
  });
  return STY_OK;
}
