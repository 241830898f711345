// A StylizationModel owned for the length of a test.
#ifndef STY_TESTS_RESAMPLE_STYLE_MODEL_FIXTURE_H_
#define STY_TESTS_RESAMPLE_STYLE_MODEL_FIXTURE_H_

#include <cstdint>

#include "stylizeTamro/models.h"
#include "stylizeTamro/stylize.h"

namespace sty::test {

struct OwnedStyleModel {
  StylizationModel model{};
  OwnedStyleModel(int32_t width, int32_t height, int32_t scale_shift) {
    CS_CreateStylizationModel(&model, width, height, scale_shift);
  }
  ~OwnedStyleModel() { CS_ClearStyModel(&model); }
  OwnedStyleModel(const OwnedStyleModel&) = delete;
  OwnedStyleModel& operator=(const OwnedStyleModel&) = delete;

  int32_t small_size() const { return model.smallWidth * model.smallHeight; }
};

}  // namespace sty::test

#endif  // STY_TESTS_RESAMPLE_STYLE_MODEL_FIXTURE_H_
