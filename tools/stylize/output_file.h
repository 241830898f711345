// An output file that appears complete or not at all.
#ifndef STY_TOOLS_STYLIZE_OUTPUT_FILE_H_
#define STY_TOOLS_STYLIZE_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdio>
#include <string>

namespace sty::tool {

// Writes under a hidden temporary name in the target's directory and renames it into place on
// commit(), so a failed or interrupted run leaves no partial file behind. "-" is standard output.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  FILE* stream() { return stream_; }
  void write(const void* data, size_t size);
  void commit();

 private:
  std::string path_;
  std::string temp_path_;  // empty for standard output
  FILE* stream_ = nullptr;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_OUTPUT_FILE_H_
