/* A host built against the installed tree: one synthetic frame through the frame API. */
#include <stdio.h>

#include <stylizeTamro/stylizeTamro.h>

enum { kWidth = 64, kHeight = 48, kFrameBytes = kWidth * kHeight * 3 / 2 };

int main(void) {
  static uint8_t frame[kFrameBytes];
  int32_t status;
  int i;
  for (i = 0; i < kFrameBytes; ++i) frame[i] = (uint8_t)((i * 7) ^ (i >> 6));
  if (!Init_Stylization(kWidth, kHeight)) {
    fputs("consumer: Init_Stylization failed\n", stderr);
    return 1;
  }
  status = Processing_Stylization(frame, kWidth, kHeight, 2, STY_FORMAT_I420);
  Clear_Stylization();
  if (status != STY_OK) {
    fprintf(stderr, "consumer: Processing_Stylization returned %d\n", (int)status);
    return 1;
  }
  printf("consumer: %dx%d frame stylized\n", kWidth, kHeight);
  return 0;
}
