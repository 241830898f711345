#include "stylize/pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "base/workers.h"
#include "edges/darken.h"
#include "refine/refine.h"
#include "regions/label_memory.h"
#include "regions/paint.h"
#include "resample/chroma_layout.h"
#include "resample/enlarge.h"
#include "resample/reduce.h"
#include "segment/frame_load.h"
#include "segment/label_runs.h"
#include "segment/segmenter.h"
#include "steady/hold.h"
#include "stylizeTamro/edges.h"
#include "stylizeTamro/regions.h"
#include "stylizeTamro/resample.h"
#include "stylizeTamro/segment.h"

namespace sty::pipeline {

namespace {

// The input's edges are measured on a worker of their own while the segmentation's final pass grows
// its regions on the caller alone: they need only the input luma, which no stage writes before the
// darkening.
struct EdgeMeasure {
  const StylizationModel* style;
  const uint8_t* luma;
  ptrdiff_t stride;
  uint8_t strongest;
};

void measure_edges_aside(void* arg) {
  auto* m = static_cast<EdgeMeasure*>(arg);
  m->strongest = edges::measure_edges(m->style, m->luma, m->stride);
}

}  // namespace

bool run_frame(StyContext* context, const YuvPlanes& in, const YuvPlanes& out, int32_t style) {
  StylizationModel* s = &context->style;
  SegmentationModel* g = &context->seg;
  Workers* workers = &context->workers;
  const HeldWorkers held(workers);
  const int32_t parts = band_count(*workers);
  const bool first_frame = s->frameCount == 0;
  if (first_frame) CS_ComputeEdgeMapArray(s, kEdgeCurveThreshold);

  // The steady mode darkens by its own rules, with the edges of this frame and of those shown.
  const bool steady = context->options.steady != 0;
  EdgeMeasure edges{s, in.y, in.y_stride, 0};
  const bool edges_aside = parts > 1;

  for_each_part(workers, parts, [&](int32_t p) { resample::reduce_frame(s, in, p, parts); });
  // CS_LoadOneFrame(_Qcif) then CS_PropagationLabel, with the clear of the labels folded into the
  // carry-over, which decides every label anyway.
  g->regionCount = 0;
  for_each_part(workers, parts,
                [&](int32_t p) { segment::load_frame_rows(g, s->smallFrame, p, parts); });
  // On the workers, the carry-over records the runs of the labels it carries for the
  // segmentation's rebuild of their sums, and the frame memory, storing every label, gives the
  // pixels their new numbers, unless the refined look reads them first: two passes over the labels
  // fewer. On one thread the segmentation's own scans cost less than the hand-over.
  const bool refine = context->options.refine != 0;
  const bool banded = parts > 1 && parts <= segment::kMaxBands;
  segment::CarriedRuns carried;
  carried.bands = parts;
  segment::CarriedRuns* runs = banded ? &carried : nullptr;
  regions::take_carried_region_count(s, g);
  for_each_part(workers, parts,
                [&](int32_t p) { regions::clear_and_propagate_part(s, g, p, parts, runs); });
  segment::Handover handover{runs, banded && !refine, {}};
  if (edges_aside) handover.aside = {measure_edges_aside, &edges};
  const bool segmented = segment::trapped_ball_segment(g, &context->offers, &context->clear,
                                                       &context->label_room, workers, handover);
  if (!segmented) {
    if (edges_aside) wait_aside(workers);
    reset(context);
    return false;
  }
  CS_ComputeAveColor(g);
  if (refine) refine::measure_regions(&context->refine, s, g, workers, parts);
  CS_TransferColor(g, style);
  // Remembering this frame's labels needs only the segmentation, so it may go with the painting;
  // in place, the input is still whole until the darkened rows are written. The refined look
  // paints at full size, from labels of its own, and finishes its regions' means and colours
  // here; the steady mode holds them painted at half size, and paints from those.
  SegmentationModel relaxed = *g;
  if (refine) relaxed.labels = refine::relaxed_labels(context->refine);
  const int32_t* new_labels = handover.relabel_later ? g->reindexTable : nullptr;
  for_each_part(workers, parts, [&](int32_t p) {
    regions::remember_and_paint_part(s, g, new_labels, !refine, p, parts);
    if (refine) refine::finish_regions_part(&context->refine, g, !steady, p, parts);
  });
  regions::finish_remembering(s, g);
  if (refine) {
    refine::relax(&context->refine, s, g, workers, parts);
    if (steady) {
      for_each_part(workers, parts, [&](int32_t p) { regions::paint_part(s, &relaxed, p, parts); });
    }
  }
  const bool afresh = steady && steady::hold_colours(&context->steady, s, style);
  if (refine) {
    refine::paint(&context->refine, s, g, in, steady ? s->paintedFrame : nullptr,
                  steady && !afresh ? context->steady.calm : nullptr, first_frame || afresh,
                  context->result, workers, parts);
  }
  if (edges_aside) {
    wait_aside(workers);
  } else {
    edges.strongest = edges::measure_edges(s, in.y, in.y_stride);
  }
  uint8_t weight[256];
  uint8_t bound = edges.strongest;  // no strength a row shows lies above it
  if (steady) {
    bound = steady::begin_darkening(&context->steady, s, edges.strongest, afresh, weight);
  } else {
    edges::edge_weights(s->edgeMapArray, edges.strongest, weight);
  }
  // The refined look leaves specks out of the outlines. With the steady mode it finds them among
  // the strengths shown, held first, so that a speck that holds still stays out; the strengths
  // held keep their specks, for the next frame's hold to compare with.
  std::atomic<int32_t> most_shown{0};  // the steady mode's largest strength shown
  const auto take_most = [&](int32_t shown) {
    int32_t most = most_shown.load(std::memory_order_relaxed);
    while (shown > most && !most_shown.compare_exchange_weak(most, shown)) {
    }
  };
  if (refine) {
    // The speck search's outline pixels are found in the bands of the steady mode's hold, right
    // after it, and the specks among them in a second pass.
    for_each_part(workers, parts, [&](int32_t p) {
      if (steady) {
        const Band rows = band_of(s->height, parts, p);
        int32_t shown = 0;
        for (int32_t y = rows.first; y < rows.last; ++y) {
          shown = std::max<int32_t>(shown, steady::hold_row(&context->steady, s, afresh, y));
        }
        take_most(shown);
      }
      refine::drop_specks_part(&context->refine, s->edgeStrength, weight, s->width, s->height, 0, p,
                               parts);
    });
    for_each_part(workers, parts, [&](int32_t p) {
      refine::drop_specks_part(&context->refine, s->edgeStrength, weight, s->width, s->height, 1, p,
                               parts);
    });
  }

  // The last pass, one job: each band enlarges its rows (the refined look has painted them at full
  // size already and drops the specks from their strengths here), darkens them and stores them
  // while they are in cache. The rows are finished in the caller's planes themselves, except where
  // the frame API shows them in result (outImg), the refined look painted them there, or the
  // caller's chroma is not in NV21's pairs.
  const int32_t w = s->width;
  const bool in_place = !context->result_shown && !refine;
  uint8_t* luma = in_place ? out.y : context->result;
  const ptrdiff_t luma_stride = in_place ? out.y_stride : w;
  const bool chroma_in_place = in_place && out.vu_interleaved();
  uint8_t* chroma = chroma_in_place ? out.v : context->result + ptrdiff_t{w} * s->height;
  const ptrdiff_t chroma_stride = chroma_in_place ? out.uv_stride : w;
  for_each_part(workers, parts, [&](int32_t p) {
    int32_t shown = 0;
    const auto finish_luma = [&](int32_t y, uint8_t* row) {
      if (refine) {
        refine::drop_specks_row(&context->refine, s->edgeStrength + ptrdiff_t{y} * w, w, y);
      }
      if (steady && !refine) {
        shown = std::max<int32_t>(
            shown, steady::darken_row(&context->steady, s, weight, bound, afresh, y, row));
      } else {
        edges::darken_row(s, weight, bound, y, row);
      }
      if (!in_place) std::memcpy(out.y_row(y), row, static_cast<size_t>(w));
    };
    const auto finish_chroma = [&](int32_t r, const uint8_t* row) {
      if (!chroma_in_place) resample::store_chroma_row(row, w / 2, out, r);
    };
    // Bands of whole 2 x 2 blocks of the half-size chroma: four full rows of luma, two of chroma.
    const Band blocks = band_of(s->height / 4, parts, p);
    if (refine) {
      for (int32_t y = 4 * blocks.first; y < 4 * blocks.last; ++y) {
        finish_luma(y, luma + ptrdiff_t{y} * w);
      }
      for (int32_t r = 2 * blocks.first; r < 2 * blocks.last; ++r) {
        finish_chroma(r, chroma + ptrdiff_t{r} * w);
      }
    } else {
      resample::enlarge_band_by_2<1>(s->paintedFrame, w / 2, {2 * blocks.first, 2 * blocks.last},
                                     luma, luma_stride, w, finish_luma);
      resample::enlarge_band_by_2<2>(s->paintedFrame + s->smallWidth * s->smallHeight, w / 4,
                                     blocks, chroma, chroma_stride, w / 2, finish_chroma);
    }
    take_most(shown);
  });
  if (steady) {
    steady::end_darkening(&context->steady, edges.strongest,
                          static_cast<uint8_t>(most_shown.load()), afresh);
  }
  return true;
}

void reset(StyContext* context) {
  context->style.frameCount = 0;
  context->style.prevRegionCount = 0;
  context->seg.regionCount = 0;
  context->clear = segment::kNothingClear;
  steady::reset(&context->steady);
}

}  // namespace sty::pipeline
