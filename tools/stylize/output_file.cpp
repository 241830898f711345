#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "error.h"

namespace sty::tool {
namespace {

// The temporary file of the moment, for the signal handler; one output file exists at a time.
char g_pending_path[4096];

void remove_pending_and_die(int signal_number) {
  if (g_pending_path[0] != '\0') unlink(g_pending_path);
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void track_pending(const std::string& path) {
  if (path.size() >= sizeof g_pending_path) return;  // too long to track; still removed on error
  std::memcpy(g_pending_path, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = remove_pending_and_die;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void untrack_pending() { g_pending_path[0] = '\0'; }

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    stream_ = stdout;
    return;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "." + name + ".XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw Error(system_error("cannot create " + path));
  temp_path_ = pattern.data();
  track_pending(temp_path_);

  // mkstemp makes the file private; give it the permissions a new file normally gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const std::string message = system_error("cannot write " + path);
    close(fd);
    unlink(temp_path_.c_str());
    untrack_pending();
    throw Error(message);
  }
}

OutputFile::~OutputFile() {
  if (temp_path_.empty()) return;
  if (stream_) std::fclose(stream_);
  unlink(temp_path_.c_str());
  untrack_pending();
}

void OutputFile::write(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, stream_) != size)
    throw Error(system_error("cannot write " + path_));
}

void OutputFile::commit() {
  if (temp_path_.empty()) {
    if (std::fflush(stream_) != 0) throw Error(system_error("cannot write " + path_));
    return;
  }
  const int status = std::fclose(stream_);
  stream_ = nullptr;
  if (status != 0) throw Error(system_error("cannot write " + path_));
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0)
    throw Error(system_error("cannot create " + path_));
  temp_path_.clear();
  untrack_pending();
}

}  // namespace sty::tool
