// Creation and release of the StylizationModel.
#include <cstddef>
#include <cstdlib>

#include "base/alloc.h"
#include "stylizeTamro/models.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
// On 32-bit targets every field is 32 bits wide: hosts rely on this layout.
static_assert(sizeof(StylizationModel) == 64);
static_assert(offsetof(StylizationModel, smallFrame) == 20);
static_assert(offsetof(StylizationModel, prevRegionCount) == 32);
static_assert(offsetof(StylizationModel, frameCount) == 44);
static_assert(offsetof(StylizationModel, yIndex) == 60);
#endif

void CS_CreateStylizationModel(StylizationModel* model, int32_t width, int32_t height,
                               int32_t scaleShift) {
  model->smallHeight = height >> scaleShift;
  model->smallWidth = width >> scaleShift;
  const int64_t s = static_cast<int64_t>(model->smallWidth) * model->smallHeight;
  const int64_t n = static_cast<int64_t>(width) * height;
  model->scaleShift = scaleShift;
  model->width = width;
  model->height = height;
  model->frameCount = 0;
  model->prevRegionCount = 0;

  model->prevColor = static_cast<uint8_t*>(sty::alloc_array(s * 3, 1));
  model->paintedFrame = static_cast<uint8_t*>(sty::alloc_array(s * 3, 1));
  model->smallFrame = static_cast<uint8_t*>(sty::alloc_array((s * 3) >> 1, 1));
  model->edgeMapArray = static_cast<uint8_t*>(std::malloc(256));
  model->prevLabels = static_cast<int32_t*>(sty::alloc_array(s, sizeof(int32_t)));
  model->smoothLuma = static_cast<uint8_t*>(sty::alloc_array(n, 1));
  model->edgeStrength = static_cast<uint8_t*>(sty::alloc_array(n, 1));
  model->xIndex = static_cast<int32_t*>(sty::alloc_array(model->smallWidth, sizeof(int32_t)));
  model->yIndex = static_cast<int32_t*>(sty::alloc_array(model->smallHeight, sizeof(int32_t)));

  if (model->xIndex) {
    for (int32_t i = 0; i < model->smallWidth; ++i) model->xIndex[i] = i << scaleShift;
  }
  if (model->yIndex) {
    for (int32_t j = 0; j < model->smallHeight; ++j) model->yIndex[j] = j << scaleShift;
  }
}

void CS_ClearStyModel(StylizationModel* model) {
  // free(NULL) does nothing, so every field may be released as it stands.
  std::free(model->smallFrame);
  std::free(model->edgeMapArray);
  std::free(model->prevLabels);
  std::free(model->prevColor);
  std::free(model->paintedFrame);
  std::free(model->edgeStrength);
  std::free(model->smoothLuma);
  std::free(model->xIndex);
  std::free(model->yIndex);
}
