/* A C99 host with names of its own that the library also exports (dx, dy, create_PQ, NQ ...),
 * meaning something else here. It must compile against the host headers, which declare none of
 * them, and the library must not take the host's definitions for its own: one I420 frame through
 * the frame API must come out exactly as it does for c_host.
 *   own_names_host IN.i420 WIDTH HEIGHT EXPECTED.i420 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stylizeTamro/context.h"
#include "stylizeTamro/stylize.h"
#include "stylizeTamro/stylizeTamro.h"

/* A step of a numerical method, a queue of the host's and a table: all of them exported by the
 * library under the same names, with other types. */
double dx[4] = {0.25, 0.5, 1e300, -1e300};
double dy(double x) { return x * dx[1]; }
typedef struct NQ {
  const char* name;
} NQ;
NQ* create_PQ(const char* name);
NQ* create_PQ(const char* name) {
  static NQ queue;
  queue.name = name;
  return &queue;
}
const char SobelArray[] = "host";
int insert_NQ = 3;

static int fail(const char* message) {
  fprintf(stderr, "own_names_host: %s\n", message);
  return 1;
}

static unsigned char* read_file(const char* path, size_t size) {
  unsigned char* bytes = (unsigned char*)malloc(size);
  FILE* f = fopen(path, "rb");
  if (!bytes || !f || fread(bytes, 1, size, f) != size) {
    fprintf(stderr, "own_names_host: cannot read %s\n", path);
    exit(1);
  }
  fclose(f);
  return bytes;
}

int main(int argc, char** argv) {
  int width, height;
  size_t size;
  unsigned char *frame, *expected;
  if (argc != 5) return fail("usage: own_names_host IN.i420 WIDTH HEIGHT EXPECTED.i420");
  width = atoi(argv[2]);
  height = atoi(argv[3]);
  size = (size_t)width * (size_t)height * 3 / 2;
  frame = read_file(argv[1], size);
  expected = read_file(argv[4], size);

  if (!Init_Stylization(width, height)) return fail("Init_Stylization failed");
  if (Processing_Stylization(frame, width, height, 0, STY_FORMAT_I420) != STY_OK) {
    return fail("the frame was rejected");
  }
  Clear_Stylization();
  if (memcmp(frame, expected, size) != 0) return fail("the frame differs from c_host's");
  /* The host's own names still mean what the host says. */
  if (dy(2.0) != 1.0 || strcmp(create_PQ(SobelArray)->name, "host") != 0 || insert_NQ != 3) {
    return fail("the host's own names changed meaning");
  }
  printf("own_names_host: %dx%d frame as c_host makes it\n", width, height);
  free(frame);
  free(expected);
  return 0;
}
