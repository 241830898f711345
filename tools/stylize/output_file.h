// An output file that appears complete or not at all.
#ifndef STY_TOOLS_STYLIZE_OUTPUT_FILE_H_
#define STY_TOOLS_STYLIZE_OUTPUT_FILE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace sty::tool {

// Refuses, before any work, an output the tool must not write: "-" when standard output is a
// terminal, the input file itself (also through a link), an existing directory or special file.
void check_output_path(const std::string& output, const std::string& input);

// Writes into a file without a name in the target's directory, linked in under its name on
// commit(), so that a failed or interrupted run, by any signal, leaves no file behind. Where the
// file system cannot make such files, a hidden temporary name takes its place and is removed on
// every signal that can be caught. An existing file keeps its mode; a symbolic link as output
// has its target replaced. "-" is standard output.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // discards the file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  FILE* stream() { return stream_; }
  void write(const void* data, size_t size);
  void commit();

 private:
  void link_in();

  std::string path_;    // as the user named it
  std::string target_;  // the file to create or replace, symbolic links resolved
  std::string directory_;
  std::string temp_path_;  // the hidden name while writing, when the file cannot be unnamed
  bool unnamed_ = false;   // open with O_TMPFILE, not yet linked
  FILE* stream_ = nullptr;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_OUTPUT_FILE_H_
