// The context API: creation, validation of the caller's images, reset and release.
#include "stylize/context.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/planes.h"
#include "base/workers.h"
#include "resample/pad.h"
#include "segment/label_capacity.h"
#include "segment/queues.h"
#include "segment/segmentation_model.h"
#include "stylize/pipeline.h"
#include "stylize/style_model.h"
#include "stylizeTamro/models.h"

namespace {

// The options record of the first release; later fields are appended after these.
constexpr uint32_t kFirstOptionsSize = 12;
// The record that added refine.
constexpr uint32_t kRefineOptionsSize = 16;
static_assert(sizeof(StyOptions) == kRefineOptionsSize);
static_assert(offsetof(StyOptions, refine) == kFirstOptionsSize);

// Reads what the caller's record holds into a record of this library's version. Fields this library
// does not know must be zero, so that a newer caller asking for more is told so.
int read_options(const StyOptions* given, StyOptions* options) {
  *options = StyOptions STY_OPTIONS_INIT;
  if (!given) return STY_OK;
  if (given->size < kFirstOptionsSize) return STY_ERR_BAD_OPTIONS;
  const auto* bytes = reinterpret_cast<const unsigned char*>(given);
  for (uint32_t i = sizeof(StyOptions); i < given->size; ++i) {
    if (bytes[i] != 0) return STY_ERR_BAD_OPTIONS;
  }
  options->threads = given->threads == 0 ? 1 : given->threads;
  options->steady = given->steady;
  if (given->size >= kRefineOptionsSize) options->refine = given->refine;
  const auto on_or_off = [](int32_t value) { return value == 0 || value == 1; };
  if (options->threads < 1 || options->threads > STY_MAX_THREADS || !on_or_off(options->steady) ||
      !on_or_off(options->refine)) {
    return STY_ERR_BAD_OPTIONS;
  }
  return STY_OK;
}

// Room for what frames need, and every page of every buffer written once now, so that no frame
// meets its memory one page fault at a time. The flood fill keeps its runs in the fifo, three items
// a run and room for a run every third pixel: as many items as pixels (a frame with more runs has
// it grow); the growing keeps far fewer offers waiting than pixels (an eighth at most on the sample
// clip and photo), and grows when a frame needs more. False when the memory cannot be had.
bool prepare_buffers(StyContext* c) {
  SegmentationModel* g = &c->seg;
  const int64_t p = static_cast<int64_t>(g->width) * g->height;
  if (!sty::segment::reserve_nq(g->fifo, p)) return false;
  if (!sty::segment::reserve_offers(&c->offers, std::max<int64_t>(p / 4, 1))) return false;
  const auto touch = [](void* buffer, int64_t bytes) {
    std::memset(buffer, 0, static_cast<size_t>(bytes));
  };
  const StylizationModel* s = &c->style;
  const int64_t n = static_cast<int64_t>(s->width) * s->height;
  const int64_t small = static_cast<int64_t>(s->smallWidth) * s->smallHeight;
  touch(s->smallFrame, small * 3 / 2);
  touch(s->prevColor, small * 3);
  touch(s->prevLabels, small * 4);
  touch(s->paintedFrame, small * 3);
  touch(s->smoothLuma, n);
  touch(s->edgeStrength, n);
  touch(c->result, n * 3 / 2);
  touch(c->staged, n * 5 / 2);
  const int64_t labels = c->label_room.capacity + 1;
  for (uint8_t* plane : {g->color, g->lab, g->regionColor, g->regionHsv, g->regionStyled}) {
    touch(plane, p * 3);
  }
  for (uint8_t* plane : {g->edgeMask, g->ballMask, g->blockMask}) touch(plane, p);
  touch(g->labels, p * 4);
  touch(g->integral, p * 4);
  touch(g->regionSizes, p * 4);
  touch(g->bestDistance, p * 4);
  touch(g->regions, labels * static_cast<int64_t>(sizeof(RegionColorModel)));
  touch(g->reindexTable, labels * 4);
  touch(g->fifo->items, static_cast<int64_t>(g->fifo->capacity) * sizeof(NQItem));
  return true;
}

// The label room a context starts with. By need: room for a sixteenth of the pixels (the sample
// clip's frames hold a few thousand regions at most), the arrays cut down to it; they grow when a
// frame numbers more. False when the arrays could not be cut (they stay whole and owned).
bool choose_label_room(SegmentationModel* seg, bool full, sty::LabelRoom* room) {
  *room = sty::full_label_room(seg->width, seg->height);
  if (full || !seg->regions || !seg->reindexTable) return true;
  const int64_t p = static_cast<int64_t>(seg->width) * seg->height;
  const int64_t capacity = std::min(room->capacity, std::max<int64_t>(p / 16, 4096));
  const auto entries = static_cast<size_t>(capacity + 1);
  void* regions = std::realloc(seg->regions, entries * sizeof(RegionColorModel));
  if (!regions) return false;
  seg->regions = static_cast<RegionColorModel*>(regions);
  void* table = std::realloc(seg->reindexTable, entries * sizeof(int32_t));
  if (!table) return false;
  seg->reindexTable = static_cast<int32_t*>(table);
  *room = {capacity, true};
  return true;
}

// Byte ranges are compared as addresses: the planes may lie in unrelated blocks.
struct Span {
  uintptr_t begin;
  uintptr_t end;  // one past the last byte
};

bool overlap(Span a, Span b) { return a.begin < b.end && b.begin < a.end; }

// Bytes a plane of rows x columns samples covers, from its first sample to its last.
uint64_t plane_extent(int32_t rows, int32_t columns, int32_t row_stride, int32_t pixel_stride) {
  return static_cast<uint64_t>(rows - 1) * static_cast<uint64_t>(row_stride) +
         static_cast<uint64_t>(columns - 1) * static_cast<uint64_t>(pixel_stride) + 1;
}

struct ImageSpans {
  Span y, u, v;
};

// Checks one image against the context's size; on success fills its planes and their spans.
int check_image(const StyContext* context, const StyImage* image, sty::YuvPlanes* planes,
                ImageSpans* spans) {
  if (!image || !image->y || !image->u || !image->v) return STY_ERR_NULL_FRAME;
  const int32_t w = context->width;
  const int32_t h = context->height;
  if (image->width != w || image->height != h) return STY_ERR_SIZE_MISMATCH;
  const int32_t ps = image->uv_pixel_stride;
  if (ps != 1 && ps != 2) return STY_ERR_BAD_PIXEL_STRIDE;
  const int32_t chroma_width = sty::resample::chroma_side(w);
  if (image->y_stride < w || image->uv_stride < chroma_width * ps) return STY_ERR_BAD_STRIDE;
  const uint64_t y_bytes = plane_extent(h, w, image->y_stride, 1);
  const uint64_t uv_bytes =
      plane_extent(sty::resample::chroma_side(h), chroma_width, image->uv_stride, ps);
  const auto too_short = [](size_t length, uint64_t needed) {
    return length != 0 && static_cast<uint64_t>(length) < needed;
  };
  if (too_short(image->y_length, y_bytes) || too_short(image->u_length, uv_bytes) ||
      too_short(image->v_length, uv_bytes)) {
    return STY_ERR_BUFFER_TOO_SMALL;
  }
  // A plane that would run past the end of the address space cannot be a real buffer.
  const auto span = [](const uint8_t* p, uint64_t bytes) -> Span {
    const auto begin = reinterpret_cast<uintptr_t>(p);
    return {begin, begin + static_cast<uintptr_t>(bytes)};
  };
  const uint64_t room_y = UINTPTR_MAX - reinterpret_cast<uintptr_t>(image->y);
  const uint64_t room_u = UINTPTR_MAX - reinterpret_cast<uintptr_t>(image->u);
  const uint64_t room_v = UINTPTR_MAX - reinterpret_cast<uintptr_t>(image->v);
  if (y_bytes > room_y || uv_bytes > room_u || uv_bytes > room_v) return STY_ERR_BUFFER_TOO_SMALL;
  *spans = {span(image->y, y_bytes), span(image->u, uv_bytes), span(image->v, uv_bytes)};
  *planes = {image->y, image->u, image->v, image->y_stride, image->uv_stride, ps};
  return STY_OK;
}

// U and V may share their rows only as interleaved pairs, one byte apart.
bool chroma_planes_disjoint(const sty::YuvPlanes& p, const ImageSpans& s) {
  if (p.uv_pixel_stride == 2 && (p.u == p.v + 1 || p.v == p.u + 1)) return true;
  return !overlap(s.u, s.v);
}

bool same_planes(const sty::YuvPlanes& a, const sty::YuvPlanes& b) {
  return a.y == b.y && a.u == b.u && a.v == b.v && a.y_stride == b.y_stride &&
         a.uv_stride == b.uv_stride && a.uv_pixel_stride == b.uv_pixel_stride;
}

// The models' size for pictures of one side: the next multiple of the grid the stages need.
int64_t padded_side(int64_t side, int64_t grid) { return (side + grid - 1) / grid * grid; }

// A picture on the grid goes through the pipeline where it lies. One off it is padded into the
// staging frame, stylized there and cropped into out, each copy in bands on the workers.
bool stylize_picture(StyContext* context, const sty::YuvPlanes& in, const sty::YuvPlanes& out,
                     int32_t style) {
  const int32_t w = context->width;
  const int32_t h = context->height;
  const int32_t padded_width = context->style.width;
  const int32_t padded_height = context->style.height;
  if (w == padded_width && h == padded_height) {
    return sty::pipeline::run_frame(context, in, out, style);
  }
  sty::Workers* workers = &context->workers;
  const int32_t parts = sty::band_count(*workers);
  const sty::YuvPlanes staged = sty::staged_planes(*context);
  sty::for_each_part(workers, parts, [&](int32_t p) {
    sty::resample::pad_picture(in, w, h, staged, padded_width, padded_height, p, parts);
  });
  if (!sty::pipeline::run_frame(context, staged, staged, style)) return false;
  sty::for_each_part(workers, parts,
                     [&](int32_t p) { sty::resample::crop_picture(staged, out, w, h, p, parts); });
  return true;
}

}  // namespace

namespace sty {

bool supported_frame_size(int32_t width, int32_t height) {
  return width > 0 && width % 8 == 0 && height > 0 && height % 4 == 0 &&
         static_cast<int64_t>(width) * height <= STY_MAX_PIXELS;
}

}  // namespace sty

void sty_options_init_sized(StyOptions* options, uint32_t size) {
  if (!options || size < kFirstOptionsSize) return;
  const StyOptions defaults = STY_OPTIONS_INIT;
  const uint32_t filled = size < sizeof(StyOptions) ? size : sizeof(StyOptions);
  std::memcpy(options, &defaults, filled);
  options->size = filled;
}

#undef sty_options_init
void sty_options_init(StyOptions* options) { sty_options_init_sized(options, kFirstOptionsSize); }

StyContext* sty_create(int32_t width, int32_t height, const StyOptions* options, int* status) {
  return sty::create_context(width, height, options, status, false);
}

namespace sty {

StyContext* create_context(int32_t width, int32_t height, const StyOptions* options, int* status,
                           bool full_label_room) {
  int ignored;
  if (!status) status = &ignored;
  const int64_t padded_width = padded_side(width, 8);
  const int64_t padded_height = padded_side(height, 4);
  if (width <= 0 || height <= 0 || padded_width * padded_height > STY_MAX_PIXELS) {
    *status = STY_ERR_BAD_SIZE;
    return nullptr;
  }
  StyOptions chosen;
  *status = read_options(options, &chosen);
  if (*status != STY_OK) return nullptr;

  auto* context = static_cast<StyContext*>(std::calloc(1, sizeof(StyContext)));
  if (!context) {
    *status = STY_ERR_NO_MEMORY;
    return nullptr;
  }
  context->width = width;
  context->height = height;
  context->options = chosen;
  context->clear = sty::segment::kNothingClear;
  const auto w = static_cast<int32_t>(padded_width);
  const auto h = static_cast<int32_t>(padded_height);
  CS_CreateStylizationModel(&context->style, w, h, 1);
  CS_CreateTrappedballSegmentation(&context->seg, w >> 1, h >> 1);
  const bool room_chosen = choose_label_room(&context->seg, full_label_room, &context->label_room);
  const int64_t frame_bytes = padded_width * padded_height * 3 / 2;
  context->result = static_cast<uint8_t*>(sty::alloc_array(frame_bytes, 1));
  const int64_t staged_bytes = frame_bytes + padded_width * padded_height;  // and its alpha plane
  context->staged = static_cast<uint8_t*>(sty::alloc_array(staged_bytes, 1));
  const bool steady_held = !chosen.steady || sty::steady::create(&context->steady, w, h);
  const bool refine_held = !chosen.refine || sty::refine::create(&context->refine, w, h);
  if (!context->result || !context->staged || !style_model_complete(&context->style) ||
      !segmentation_model_complete(&context->seg) || !steady_held || !refine_held || !room_chosen ||
      !prepare_buffers(context)) {
    sty_destroy(context);
    *status = STY_ERR_NO_MEMORY;
    return nullptr;
  }
  if (!sty::start_workers(&context->workers, chosen.threads)) {
    sty_destroy(context);
    *status = STY_ERR_NO_MEMORY;  // the threads could not be had
    return nullptr;
  }
  return context;
}

}  // namespace sty

int sty_process(StyContext* context, const StyImage* input, const StyImage* output, int style) {
  if (!context) return STY_ERR_NOT_INITIALISED;
  if (style < 0 || style >= STY_STYLE_COUNT) return STY_ERR_BAD_STYLE;
  sty::YuvPlanes in{};
  sty::YuvPlanes out{};
  ImageSpans in_spans{};
  ImageSpans out_spans{};
  int status = check_image(context, input, &in, &in_spans);
  if (status == STY_OK) status = check_image(context, output, &out, &out_spans);
  if (status != STY_OK) return status;
  if (overlap(out_spans.y, out_spans.u) || overlap(out_spans.y, out_spans.v) ||
      !chroma_planes_disjoint(out, out_spans)) {
    return STY_ERR_OVERLAP;
  }
  if (!same_planes(in, out)) {
    const Span outs[3] = {out_spans.y, out_spans.u, out_spans.v};
    const Span ins[3] = {in_spans.y, in_spans.u, in_spans.v};
    for (const Span& o : outs) {
      for (const Span& i : ins) {
        if (overlap(o, i)) return STY_ERR_OVERLAP;
      }
    }
  }
  return stylize_picture(context, in, out, style) ? STY_OK : STY_ERR_NO_MEMORY;
}

void sty_reset(StyContext* context) {
  if (context) sty::pipeline::reset(context);
}

void sty_destroy(StyContext* context) {
  if (!context) return;
  sty::stop_workers(&context->workers);
  CS_ClearStyModel(&context->style);
  CS_ClearSegmentationModel(&context->seg);
  sty::segment::release_offers(&context->offers);
  std::free(context->result);
  std::free(context->staged);
  sty::steady::release(&context->steady);
  sty::refine::release(&context->refine);
  std::free(context);
}

int sty_image_packed(StyImage* image, uint8_t* data, size_t length, int32_t width, int32_t height,
                     int layout) {
  if (!image || !data) return STY_ERR_NULL_FRAME;
  if (width <= 0 || height <= 0) return STY_ERR_BAD_SIZE;
  if (layout < STY_LAYOUT_I420 || layout > STY_LAYOUT_NV21) return STY_ERR_BAD_OPTIONS;
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const int32_t chroma_width = sty::resample::chroma_side(width);
  const uint64_t quarter = static_cast<uint64_t>(chroma_width) *
                           static_cast<uint64_t>(sty::resample::chroma_side(height));
  if (n + 2 * quarter > SIZE_MAX) return STY_ERR_BAD_SIZE;
  if (length != 0 && length < n + 2 * quarter) return STY_ERR_BUFFER_TOO_SMALL;
  const auto luma = static_cast<size_t>(n);
  const auto plane = static_cast<size_t>(quarter);
  const bool known = length != 0;
  StyImage d{};
  d.width = width;
  d.height = height;
  d.y = data;
  d.y_stride = width;
  d.y_length = known ? luma : 0;
  if (layout == STY_LAYOUT_I420 || layout == STY_LAYOUT_YV12) {
    uint8_t* first = data + luma;
    uint8_t* second = first + plane;
    d.u = layout == STY_LAYOUT_I420 ? first : second;
    d.v = layout == STY_LAYOUT_I420 ? second : first;
    d.uv_stride = chroma_width;
    d.uv_pixel_stride = 1;
    d.u_length = d.v_length = known ? plane : 0;
  } else {
    uint8_t* pairs = data + luma;
    d.u = layout == STY_LAYOUT_NV12 ? pairs : pairs + 1;
    d.v = layout == STY_LAYOUT_NV12 ? pairs + 1 : pairs;
    d.uv_stride = 2 * chroma_width;
    d.uv_pixel_stride = 2;
    const size_t first = known ? 2 * plane : 0;  // the first sample of the pair owns the block
    const size_t second = known ? 2 * plane - 1 : 0;
    d.u_length = layout == STY_LAYOUT_NV12 ? first : second;
    d.v_length = layout == STY_LAYOUT_NV12 ? second : first;
  }
  *image = d;
  return STY_OK;
}

const char* sty_status_text(int status) {
  switch (status) {
    case STY_OK:
      return "success";
    case STY_ERR_NOT_INITIALISED:
      return "not initialised";
    case STY_ERR_NULL_FRAME:
      return "null frame or plane";
    case STY_ERR_SIZE_MISMATCH:
      return "frame size differs from the state's";
    case STY_ERR_BAD_STYLE:
      return "style out of range";
    case STY_ERR_NO_MEMORY:
      return "out of memory";
    case STY_ERR_BAD_SIZE:
      return "unsupported frame size";
    case STY_ERR_BAD_STRIDE:
      return "row stride shorter than its row";
    case STY_ERR_BAD_PIXEL_STRIDE:
      return "chroma pixel stride not 1 or 2";
    case STY_ERR_BUFFER_TOO_SMALL:
      return "buffer too small for its strides";
    case STY_ERR_OVERLAP:
      return "output overlaps the input or itself";
    case STY_ERR_BAD_OPTIONS:
      return "bad options";
    case STY_ERR_BAD_FORMAT:
      return "unknown pixel format";
    default:
      return "unknown status";
  }
}
