/* Stylizes a photo laid out as a camera delivers it (rows padded to 64 bytes, chroma in V/U pairs)
 * into a separate I420 picture, and writes that as a Y4M file:
 *   context_example PHOTO.i420 WIDTH HEIGHT [OUT.y4m]     (OUT.y4m: stylized.y4m) */
#include <stdio.h>
#include <stdlib.h>

#include "stylizeTamro/context.h"

static int read_file(const char* path, unsigned char* data, size_t length) {
  FILE* file = fopen(path, "rb");
  int ok = file && fread(data, 1, length, file) == length;
  if (file) fclose(file);
  return ok;
}

static int write_y4m(const char* path, const unsigned char* i420, size_t length, int width,
                     int height) {
  FILE* file = fopen(path, "wb");
  int ok;
  if (!file) return 0;
  fprintf(file, "YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL\nFRAME\n", width,
          height);
  fwrite(i420, 1, length, file);
  ok = !ferror(file);
  return fclose(file) == 0 && ok;
}

int main(int argc, char** argv) {
  const int width = argc > 3 ? atoi(argv[2]) : 0, height = argc > 3 ? atoi(argv[3]) : 0;
  const char* output = argc > 4 ? argv[4] : "stylized.y4m";
  const int style = 3;
  const size_t stride = ((size_t)width + 63) / 64 * 64, cw = ((size_t)width + 1) / 2,
               ch = ((size_t)height + 1) / 2, luma = (size_t)width * height,
               length = luma + 2 * cw * ch;
  unsigned char *camera = NULL, *picture = NULL;
  StyImage in, out;
  StyContext* context;
  size_t x, y;
  int status, result = 1;
  if (argc < 4 || argc > 5) {
    fprintf(stderr, "usage: %s PHOTO.i420 WIDTH HEIGHT [OUT.y4m]\n", argv[0]);
    return 2;
  }
  context = sty_create(width, height, NULL, &status); /* refuses the sizes it cannot take */
  if (!context) {
    fprintf(stderr, "%dx%d: %s\n", width, height, sty_status_text(status));
    return 1;
  }
  camera = malloc(stride * (height + ch));
  picture = malloc(length);
  if (!camera || !picture || !read_file(argv[1], picture, length)) {
    fprintf(stderr, "%s: cannot read an I420 frame of %dx%d\n", argv[1], width, height);
    goto done;
  }

  /* The camera's planes as they lie: luma, then V/U pairs, both with the camera's row stride. */
  in.width = width;
  in.height = height;
  in.y = camera;
  in.v = camera + stride * height;
  in.u = in.v + 1;
  in.y_stride = (int)stride;
  in.uv_stride = (int)stride;
  in.uv_pixel_stride = 2;
  in.y_length = stride * height;
  in.v_length = stride * ch;
  in.u_length = in.v_length - 1;
  for (y = 0; y < (size_t)height; ++y) {
    for (x = 0; x < (size_t)width; ++x) in.y[y * stride + x] = picture[y * width + x];
  }
  for (y = 0; y < ch; ++y) {
    for (x = 0; x < cw; ++x) {
      in.u[y * stride + 2 * x] = picture[luma + y * cw + x];
      in.v[y * stride + 2 * x] = picture[luma + cw * ch + y * cw + x];
    }
  }

  /* The result goes into the I420 frame the photo came in. */
  sty_image_packed(&out, picture, length, width, height, STY_LAYOUT_I420);
  status = sty_process(context, &in, &out, style);
  if (status != STY_OK) {
    fprintf(stderr, "sty_process: %s\n", sty_status_text(status));
  } else if (!write_y4m(output, picture, length, width, height)) {
    perror(output);
  } else {
    printf("wrote %s: %s in style %d (ffplay %s shows it)\n", output, argv[1], style, output);
    result = 0;
  }
done:
  sty_destroy(context);
  free(camera);
  free(picture);
  return result;
}
