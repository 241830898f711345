/* Prints, as one JSON object, every integer constant of the public headers as the compiler sees it,
 * the library's text for every status code among them, and the library's own version:
 *   {"constants": {"STY_OK": 0, ...}, "status_texts": {"0": "success", ...}, "sty_version": 65792}
 * The bindings' tests compare their copies of the constants with it. The build generates
 * header_constants.h from the headers themselves: it includes each of them and lists every constant
 * in STY_HEADER_CONSTANTS, so a constant added to a header is printed without a change here. */
#include <stdio.h>
#include <string.h>

#include "header_constants.h"

typedef struct Constant {
  const char* name;
  long long value;
} Constant;

#define STY_CONSTANT_ENTRY(name) {#name, (long long)(name)},
static const Constant kConstants[] = {STY_HEADER_CONSTANTS(STY_CONSTANT_ENTRY)};
enum { kCount = sizeof kConstants / sizeof kConstants[0] };

static int is_status(const char* name) {
  return strcmp(name, "STY_OK") == 0 || strncmp(name, "STY_ERR_", 8) == 0;
}

/* text as a JSON string. */
static void print_string(const char* text) {
  putchar('"');
  for (; *text; ++text) {
    const unsigned char c = (unsigned char)*text;
    if (c == '"' || c == '\\') {
      printf("\\%c", c);
    } else if (c < 0x20) {
      printf("\\u%04x", c);
    } else {
      putchar(c);
    }
  }
  putchar('"');
}

int main(void) {
  const char* separator = "";
  int i;
  printf("{\"constants\": {");
  for (i = 0; i < kCount; ++i) {
    printf("%s\"%s\": %lld", i ? ", " : "", kConstants[i].name, kConstants[i].value);
  }
  printf("}, \"status_texts\": {");
  for (i = 0; i < kCount; ++i) {
    if (!is_status(kConstants[i].name)) continue;
    printf("%s\"%lld\": ", separator, kConstants[i].value);
    print_string(sty_status_text((int)kConstants[i].value));
    separator = ", ";
  }
  printf("}, \"sty_version\": %lu}\n", (unsigned long)sty_version());
  return ferror(stdout) ? 1 : 0;
}
