#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "error.h"

namespace sty::tool {
namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The directory part of a path, slash included; empty for a bare name.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file a path finally names, through any chain of symbolic links; a dangling link gives the
// path it points to.
std::string resolve_links(std::string path) {
  constexpr int kMaxLinks = 40;  // as the kernel allows
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> text(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length < 0) throw Error(system_error("cannot follow " + path));
    const std::string target(text.data(), static_cast<size_t>(length));
    path = target.starts_with('/') ? target : directory_of(path) + target;
  }
  throw Error(path + ": too many levels of symbolic links");
}

std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The hidden file of the moment, for the signal handler; one output file exists at a time.
char g_pending_path[PATH_MAX];

void remove_pending_and_die(int signal_number) {
  if (g_pending_path[0] != '\0') unlink(g_pending_path);
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Removes the hidden file on every signal whose default ends the process and that is not
// ignored already (SIGKILL and SIGSTOP cannot be caught).
void track_pending(const std::string& path) {
  if (path.size() >= sizeof g_pending_path) return;  // too long to track; still removed on error
  std::memcpy(g_pending_path, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = remove_pending_and_die;
  sigemptyset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    switch (signal_number) {
      case SIGKILL:
      case SIGSTOP:
      case SIGCHLD:
      case SIGCONT:
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
      case SIGURG:
      case SIGWINCH:
        continue;
      default:
        break;
    }
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      sigaction(signal_number, &action, nullptr);
    }
  }
}

void untrack_pending() { g_pending_path[0] = '\0'; }

// Blocks every signal that can be blocked while it exists: nothing interrupts the few calls
// that give the output its name.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void check_output_path(const std::string& output, const std::string& input) {
  if (output == "-") {
    if (isatty(STDOUT_FILENO)) {
      throw UsageError(
          "will not write video to a terminal: redirect standard output, or name a file");
    }
    return;
  }
  struct stat out;
  if (stat(output.c_str(), &out) != 0) return;  // a new file
  if (S_ISDIR(out.st_mode)) throw Error(output + " is a directory");
  if (!S_ISREG(out.st_mode)) throw Error(output + " is not a regular file");
  struct stat in;
  const bool have_input =
      input == "-" ? fstat(STDIN_FILENO, &in) == 0 : stat(input.c_str(), &in) == 0;
  if (have_input && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw UsageError(output + " is the input file itself: name another output");
  }
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    stream_ = stdout;
    return;
  }
  target_ = resolve_links(path);
  directory_ = directory_of(target_);

  // An existing file keeps its mode; a new one gets what the umask leaves of 0666.
  mode_t mode;
  struct stat existing;
  if (stat(target_.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  // Linking the unnamed file in at the end goes through /proc; without it, a hidden name.
  int fd =
      open(directory_.empty() ? "." : directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 && access(descriptor_path(fd).c_str(), F_OK) == 0) {
    unnamed_ = true;
  } else {
    if (fd >= 0) close(fd);
    std::string temp = directory_ + ".stylize-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    fd = mkstemp(pattern.data());
    if (fd < 0) throw Error(system_error("cannot create " + path));
    temp_path_ = pattern.data();
    track_pending(temp_path_);
  }
  fchmod(fd, mode);
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const std::string message = system_error("cannot write " + path);
    close(fd);
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
    untrack_pending();
    throw Error(message);
  }
}

OutputFile::~OutputFile() {
  if (!stream_ || stream_ == stdout) return;
  std::fclose(stream_);
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  untrack_pending();
}

void OutputFile::write(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, stream_) != size)
    throw Error(system_error("cannot write " + path_));
}

void OutputFile::commit() {
  if (std::fflush(stream_) != 0) throw Error(system_error("cannot write " + path_));
  if (stream_ == stdout) return;
  {
    SignalsHeld held;
    link_in();
  }
  const int status = std::fclose(stream_);
  stream_ = nullptr;
  if (status != 0) throw Error(system_error("cannot write " + path_));
}

// Gives the written file the target's name, replacing what was there in one step.
void OutputFile::link_in() {
  if (unnamed_) {
    const std::string source = descriptor_path(fileno(stream_));
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) throw Error(system_error("cannot create " + path_));
    // An existing file is replaced by renaming over it, from a short name of our own.
    for (int attempt = 0; temp_path_.empty(); ++attempt) {
      const std::string name =
          directory_ + ".stylize-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_path_ = name;
      } else if (errno != EEXIST) {
        throw Error(system_error("cannot create " + path_));
      }
    }
    unnamed_ = false;
  }
  if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    const std::string message = system_error("cannot create " + path_);
    unlink(temp_path_.c_str());
    temp_path_.clear();
    untrack_pending();
    throw Error(message);
  }
  temp_path_.clear();
  untrack_pending();
}

}  // namespace sty::tool
