/* Replays a sequence of frames through one context of the native library, for comparison with what
 * the web page made of the same sequence.
 *   native_replay WIDTH HEIGHT FRAMES [steady]
 * FRAMES holds packed I420 frames one after another. Each line "INDEX STYLE" on standard input
 * stylizes frame INDEX in STYLE; the output frames (I420) go to standard output in order. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stylizeTamro/context.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: native_replay WIDTH HEIGHT FRAMES [steady] < 'INDEX STYLE' lines\n");
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  const size_t frame_bytes = (size_t)width * (size_t)height * 3 / 2;
  FILE* in = fopen(argv[3], "rb");
  if (!in) {
    perror(argv[3]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  const long file_bytes = ftell(in);
  fseek(in, 0, SEEK_SET);
  const long count = frame_bytes ? file_bytes / (long)frame_bytes : 0;
  unsigned char* frames = malloc((size_t)file_bytes + 1);
  unsigned char* out = malloc(frame_bytes + 1);
  if (!frames || !out || fread(frames, 1, (size_t)file_bytes, in) != (size_t)file_bytes) {
    fprintf(stderr, "native_replay: cannot read %s\n", argv[3]);
    return 1;
  }
  fclose(in);

  StyOptions options;
  sty_options_init(&options);
  options.steady = argc == 5 && strcmp(argv[4], "steady") == 0;
  int status = STY_OK;
  StyContext* ctx = sty_create(width, height, &options, &status);
  if (!ctx) {
    fprintf(stderr, "native_replay: %s\n", sty_status_text(status));
    return 1;
  }
  long index;
  int style;
  while (scanf("%ld %d", &index, &style) == 2) {
    if (index < 0 || index >= count) {
      fprintf(stderr, "native_replay: no frame %ld\n", index);
      return 1;
    }
    StyImage source, result;
    sty_image_packed(&source, frames + (size_t)index * frame_bytes, frame_bytes, width, height,
                     STY_LAYOUT_I420);
    sty_image_packed(&result, out, frame_bytes, width, height, STY_LAYOUT_I420);
    status = sty_process(ctx, &source, &result, style);
    if (status != STY_OK) {
      fprintf(stderr, "native_replay: frame %ld: %s\n", index, sty_status_text(status));
      return 1;
    }
    fwrite(out, 1, frame_bytes, stdout);
  }
  sty_destroy(ctx);
  free(frames);
  free(out);
  return fflush(stdout) == 0 ? 0 : 1;
}
