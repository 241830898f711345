/* Frame time of the native library for the web benchmark (bench.mjs), in its own terms: one
 * context, I420 in and out, the clip run forward and back, style 0; prints the median ms per frame.
 *   native_bench WIDTH HEIGHT FRAMES [REPETITIONS]
 * STY_DISABLE_SIMD=1 in the environment times the reference kernels. */
#define _POSIX_C_SOURCE 199309L

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "stylizeTamro/context.h"

enum { kWarmup = 4, kTimed = 120, kMaxRepetitions = 15 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: native_bench WIDTH HEIGHT FRAMES [REPETITIONS]\n");
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  int repetitions = argc > 4 ? atoi(argv[4]) : 3;
  if (repetitions < 1 || repetitions > kMaxRepetitions) repetitions = 3;
  const size_t frame_bytes = (size_t)width * (size_t)height * 3 / 2;
  FILE* in = fopen(argv[3], "rb");
  if (!in) {
    perror(argv[3]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  const long file_bytes = ftell(in);
  fseek(in, 0, SEEK_SET);
  const int count = (int)(file_bytes / (long)frame_bytes);
  unsigned char* frames = malloc((size_t)file_bytes);
  unsigned char* out = malloc(frame_bytes);
  if (count < 2 || !frames || !out ||
      fread(frames, 1, (size_t)file_bytes, in) != (size_t)file_bytes) {
    fprintf(stderr, "native_bench: cannot read %s\n", argv[3]);
    return 1;
  }
  fclose(in);

  double times[kMaxRepetitions];
  for (int r = 0; r < repetitions; ++r) {
    int status = STY_OK;
    StyContext* ctx = sty_create(width, height, NULL, &status);
    if (!ctx) {
      fprintf(stderr, "native_bench: %s\n", sty_status_text(status));
      return 1;
    }
    StyImage source, result;
    sty_image_packed(&result, out, frame_bytes, width, height, STY_LAYOUT_I420);
    double start = 0;
    for (int k = 0; k < kWarmup + kTimed; ++k) {
      if (k == kWarmup) start = now_ms();
      const int period = 2 * (count - 1), p = k % period, index = p < count ? p : period - p;
      sty_image_packed(&source, frames + (size_t)index * frame_bytes, frame_bytes, width, height,
                       STY_LAYOUT_I420);
      if ((status = sty_process(ctx, &source, &result, 0)) != STY_OK) {
        fprintf(stderr, "native_bench: %s\n", sty_status_text(status));
        return 1;
      }
    }
    times[r] = (now_ms() - start) / kTimed;
    sty_destroy(ctx);
  }
  qsort(times, (size_t)repetitions, sizeof times[0], compare);
  printf("%.3f\n", times[repetitions / 2]);
  free(frames);
  free(out);
  return 0;
}
