/* The library's picture of a stream of RGBA frames, as the frei0r hosts must give it: every frame
 * of a raw RGBA file through one context's RGB entry, in order.
 *   rgba_reference WIDTH HEIGHT STYLE STEADY INPUT OUTPUT */
#include <stdio.h>
#include <stdlib.h>

#include "stylizeTamro/context.h"

int main(int argc, char** argv) {
  int width, height, style, status = STY_OK;
  size_t frame_bytes;
  StyOptions options;
  StyContext* context;
  unsigned char* frame;
  FILE* input;
  FILE* output;
  if (argc != 7) {
    fputs("usage: rgba_reference WIDTH HEIGHT STYLE STEADY INPUT OUTPUT\n", stderr);
    return 2;
  }
  width = atoi(argv[1]);
  height = atoi(argv[2]);
  style = atoi(argv[3]);
  sty_options_init(&options);
  options.steady = atoi(argv[4]);
  context = sty_create(width, height, &options, &status);
  if (context == NULL) {
    fprintf(stderr, "rgba_reference: sty_create: %s\n", sty_status_text(status));
    return 1;
  }
  frame_bytes = (size_t)width * (size_t)height * 4;
  frame = malloc(frame_bytes);
  input = fopen(argv[5], "rb");
  output = fopen(argv[6], "wb");
  if (frame == NULL || input == NULL || output == NULL) {
    fputs("rgba_reference: cannot open the files\n", stderr);
    return 1;
  }
  while (status == STY_OK && fread(frame, 1, frame_bytes, input) == frame_bytes) {
    StyRgbImage image = {width, height, frame, width * 4, STY_RGBA, frame_bytes};
    status = sty_process_rgb(context, &image, &image, style);
    if (status == STY_OK && fwrite(frame, 1, frame_bytes, output) != frame_bytes) status = STY_ERR_NO_MEMORY;
  }
  if (status != STY_OK) fprintf(stderr, "rgba_reference: %s\n", sty_status_text(status));
  sty_destroy(context);
  free(frame);
  fclose(input);
  return fclose(output) == 0 && status == STY_OK ? 0 : 1;
}
