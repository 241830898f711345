/* Preloaded into the stylize tool, makes the file system refuse unnamed files (O_TMPFILE), as some
 * do, so that the tool's fallback to a hidden name is tested too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*OpenFunction)(const char*, int, ...);

static int open_without_tmpfile(const char* name, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ((OpenFunction)dlsym(RTLD_NEXT, name))(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  mode_t mode;
  va_start(arguments, flags);
  mode = (mode_t)va_arg(arguments, int);
  va_end(arguments);
  return open_without_tmpfile("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  mode_t mode;
  va_start(arguments, flags);
  mode = (mode_t)va_arg(arguments, int);
  va_end(arguments);
  return open_without_tmpfile("open64", path, flags, mode);
}
