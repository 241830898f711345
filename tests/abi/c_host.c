/* A host written in C99: reads one I420 frame, stylizes it as I420 and as NV21, writes the result.
 * With FRAMES, it then pans across the frame for that many frames, through the frame API and a
 * context side by side, which must agree on every frame.
 *   c_host IN.i420 WIDTH HEIGHT OUT.i420 [FRAMES] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stylizeTamro/stages.h"
#include "stylizeTamro/stylizeTamro.h"

static int fail(const char* message) {
  fprintf(stderr, "c_host: %s\n", message);
  return 1;
}

/* Frame k of a pan: every plane of the picture moved k * 8 luma columns to the left, wrapping. */
static void pan(const unsigned char* picture, unsigned char* frame, int width, int height, int k) {
  const int shifts[3] = {8 * k % width, 4 * k % (width / 2), 4 * k % (width / 2)};
  const int widths[3] = {width, width / 2, width / 2};
  const int heights[3] = {height, height / 2, height / 2};
  int plane, row;
  for (plane = 0; plane < 3; ++plane) {
    const int w = widths[plane], shift = shifts[plane];
    for (row = 0; row < heights[plane]; ++row) {
      memcpy(frame, picture + shift, (size_t)(w - shift));
      memcpy(frame + (w - shift), picture, (size_t)shift);
      frame += w;
      picture += w;
    }
  }
}

/* frames frames of a pan through the frame API and through a context; 0 when they agree. */
static int stream(const unsigned char* picture, int width, int height, int frames) {
  const size_t size = (size_t)width * (size_t)height * 3 / 2;
  unsigned char* by_frame_api = (unsigned char*)malloc(size);
  unsigned char* by_context = (unsigned char*)malloc(size);
  StyContext* context;
  StyImage image;
  int k, status = STY_OK;
  if (!by_frame_api || !by_context) return fail("out of memory");
  if (!Init_Stylization(width, height)) return fail("Init_Stylization failed for the stream");
  context = sty_create(width, height, NULL, &status);
  if (!context) return fail(sty_status_text(status));
  for (k = 0; k < frames; ++k) {
    pan(picture, by_frame_api, width, height, k);
    memcpy(by_context, by_frame_api, size);
    if (Processing_Stylization(by_frame_api, width, height, k % 9, STY_FORMAT_I420) != STY_OK)
      return fail("a frame of the stream was rejected");
    status = sty_image_packed(&image, by_context, size, width, height, STY_LAYOUT_I420);
    if (status == STY_OK) status = sty_process(context, &image, &image, k % 9);
    if (status != STY_OK) return fail(sty_status_text(status));
    if (memcmp(by_frame_api, by_context, size) != 0)
      return fail("the frame API and a context differ on a frame of the stream");
  }
  sty_destroy(context);
  Clear_Stylization();
  free(by_frame_api);
  free(by_context);
  return 0;
}

int main(int argc, char** argv) {
  FILE* f;
  int width, height, i;
  size_t n, size;
  unsigned char *picture, *i420, *nv21;
  if (argc != 5 && argc != 6) return fail("usage: c_host IN.i420 WIDTH HEIGHT OUT.i420 [FRAMES]");
  if (sty_version() != STY_VERSION) return fail("the library's version is not its header's");
  width = atoi(argv[2]);
  height = atoi(argv[3]);
  n = (size_t)width * (size_t)height;
  size = n * 3 / 2;
  picture = (unsigned char*)malloc(size);
  i420 = (unsigned char*)malloc(size);
  nv21 = (unsigned char*)malloc(size);
  if (!picture || !i420 || !nv21) return fail("out of memory");
  f = fopen(argv[1], "rb");
  if (!f || fread(picture, 1, size, f) != size) return fail("cannot read the input frame");
  fclose(f);
  memcpy(i420, picture, size);

  /* The same samples in NV21 layout, through the library's own converter. */
  memcpy(nv21, i420, size);
  CS_ChangeInputFormat(nv21, width, height);

  if (Init_Stylization(width, height) != outImg || !outImg) return fail("Init_Stylization failed");
  if (Processing_Stylization(i420, width, height, 0, STY_FORMAT_I420) != STY_OK)
    return fail("I420 frame rejected");
  Clear_Stylization();

  /* A fresh start gives the NV21 frame the same history, so the same picture in its own layout. */
  if (!Init_Stylization(width, height)) return fail("second Init_Stylization failed");
  if (Processing_Stylization(nv21, width, height, 0, 0) != STY_OK)
    return fail("NV21 frame rejected");
  Clear_Stylization();
  if (GStyleModel || GSegmentModel || outImg) return fail("globals not cleared");

  if (memcmp(i420, nv21, n) != 0) return fail("luma differs between I420 and NV21");
  for (i = 0; i < (int)(n / 4); ++i) {
    if (i420[n + i] != nv21[n + 2 * i + 1] || i420[n + n / 4 + i] != nv21[n + 2 * i])
      return fail("chroma differs between I420 and NV21");
  }

  f = fopen(argv[4], "wb");
  if (!f || fwrite(i420, 1, size, f) != size) return fail("cannot write the output frame");
  fclose(f);
  free(i420);
  free(nv21);
  printf("c_host: stylized %dx%d frame written to %s\n", width, height, argv[4]);

  if (argc == 6) {
    const int frames = atoi(argv[5]);
    if (stream(picture, width, height, frames) != 0) return 1;
    printf("c_host: %d frames of a pan alike through the frame API and a context\n", frames);
  }
  free(picture);
  return 0;
}
