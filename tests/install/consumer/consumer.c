/* A host built against the installed tree: one synthetic frame through the frame API, and the same
 * frame through a context, which must give the same bytes. The build system passes the version it
 * found the package under (CMake's or pkg-config's) as STY_FOUND_VERSION; it must be the installed
 * header's, and the installed library's version its header's. */
#include <stdio.h>
#include <string.h>

#include <stylizeTamro/stylizeTamro.h>

enum { kWidth = 64, kHeight = 48, kFrameBytes = kWidth * kHeight * 3 / 2 };

int main(void) {
  static uint8_t frame[kFrameBytes];
  static uint8_t copy[kFrameBytes];
  StyContext* context;
  StyImage image;
  int status;
  int i;
  char version[32];
  snprintf(version, sizeof version, "%d.%d.%d", STY_VERSION_MAJOR, STY_VERSION_MINOR,
           STY_VERSION_PATCH);
  if (strcmp(version, STY_FOUND_VERSION) != 0 || sty_version() != STY_VERSION) {
    fprintf(stderr, "consumer: package version %s, header %s, library %#x\n", STY_FOUND_VERSION,
            version, (unsigned)sty_version());
    return 1;
  }
  for (i = 0; i < kFrameBytes; ++i) frame[i] = (uint8_t)((i * 7) ^ (i >> 6));
  memcpy(copy, frame, sizeof copy);
  if (!Init_Stylization(kWidth, kHeight)) {
    fputs("consumer: Init_Stylization failed\n", stderr);
    return 1;
  }
  status = Processing_Stylization(frame, kWidth, kHeight, 2, STY_FORMAT_I420);
  Clear_Stylization();
  if (status != STY_OK) {
    fprintf(stderr, "consumer: Processing_Stylization returned %d\n", status);
    return 1;
  }

  context = sty_create(kWidth, kHeight, NULL, &status);
  if (!context) {
    fprintf(stderr, "consumer: sty_create: %s\n", sty_status_text(status));
    return 1;
  }
  status = sty_image_packed(&image, copy, sizeof copy, kWidth, kHeight, STY_LAYOUT_I420);
  if (status == STY_OK) status = sty_process(context, &image, &image, 2);
  sty_destroy(context);
  if (status != STY_OK) {
    fprintf(stderr, "consumer: sty_process: %s\n", sty_status_text(status));
    return 1;
  }
  if (memcmp(frame, copy, sizeof copy) != 0) {
    fputs("consumer: the context and the frame API differ\n", stderr);
    return 1;
  }
  printf("consumer: %dx%d frame stylized through both APIs\n", kWidth, kHeight);
  return 0;
}
