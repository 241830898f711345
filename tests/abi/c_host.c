/* A host written in C99: reads one I420 frame, stylizes it as I420 and as NV21, writes the result. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stylizeTamro/stages.h"
#include "stylizeTamro/stylizeTamro.h"

static int fail(const char* message) {
  fprintf(stderr, "c_host: %s\n", message);
  return 1;
}

int main(int argc, char** argv) {
  FILE* f;
  int width, height, i;
  size_t n, size;
  unsigned char *i420, *nv21;
  if (argc != 5) return fail("usage: c_host IN.i420 WIDTH HEIGHT OUT.i420");
  width = atoi(argv[2]);
  height = atoi(argv[3]);
  n = (size_t)width * (size_t)height;
  size = n * 3 / 2;
  i420 = (unsigned char*)malloc(size);
  nv21 = (unsigned char*)malloc(size);
  if (!i420 || !nv21) return fail("out of memory");
  f = fopen(argv[1], "rb");
  if (!f || fread(i420, 1, size, f) != size) return fail("cannot read the input frame");
  fclose(f);

  /* The same samples in NV21 layout, through the library's own converter. */
  memcpy(nv21, i420, size);
  CS_ChangeInputFormat(nv21, width, height);

  if (Init_Stylization(width, height) != outImg || !outImg) return fail("Init_Stylization failed");
  if (Processing_Stylization(i420, width, height, 0, STY_FORMAT_I420) != STY_OK) return fail("I420 frame rejected");
  Clear_Stylization();

  /* A fresh start gives the NV21 frame the same history, so the same picture in its own layout. */
  if (!Init_Stylization(width, height)) return fail("second Init_Stylization failed");
  if (Processing_Stylization(nv21, width, height, 0, 0) != STY_OK) return fail("NV21 frame rejected");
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
  return 0;
}
