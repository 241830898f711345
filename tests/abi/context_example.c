/* Stylizes one camera frame with padded rows and V/U pairs into a separate I420 picture. */
#include <stdio.h>
#include <stdlib.h>

#include "stylizeTamro/context.h"

int main(void) {
  const int width = 640, height = 480, stride = 704; /* camera rows are padded to 704 bytes */
  unsigned char* camera = calloc((size_t)stride * height * 3 / 2, 1);
  unsigned char* picture = malloc((size_t)width * height * 3 / 2);
  StyImage in, out;
  StyContext* context;
  int status, x, y;
  if (!camera || !picture) return 1;
  for (y = 0; y < height; ++y) {
    for (x = 0; x < width; ++x) camera[y * stride + x] = (unsigned char)((x ^ y) & 0xF0);
  }

  /* The camera's planes as they lie: luma, then V/U pairs, both with the camera's row stride. */
  in.width = width;
  in.height = height;
  in.y = camera;
  in.v = camera + (size_t)stride * height;
  in.u = in.v + 1;
  in.y_stride = stride;
  in.uv_stride = stride;
  in.uv_pixel_stride = 2;
  in.y_length = (size_t)stride * height;
  in.v_length = (size_t)stride * height / 2;
  in.u_length = in.v_length - 1;
  sty_image_packed(&out, picture, (size_t)width * height * 3 / 2, width, height, STY_LAYOUT_I420);

  context = sty_create(width, height, NULL, &status);
  if (!context) {
    fprintf(stderr, "sty_create: %s\n", sty_status_text(status));
    return 1;
  }
  status = sty_process(context, &in, &out, 3);
  if (status != STY_OK) fprintf(stderr, "sty_process: %s\n", sty_status_text(status));
  sty_destroy(context);
  free(camera);
  free(picture);
  return status == STY_OK ? 0 : 1;
}
