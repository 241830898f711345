#include "streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <jpeglib.h>  // after <cstdio>, which it needs
#include <png.h>

#include "error.h"
#include "image_io.h"

namespace sty::tool {
namespace {

constexpr size_t kMaxY4mLine = 4096;
constexpr char kY4mMagic[] = "YUV4MPEG2";
constexpr char kFrameTag[] = "FRAME";

// Standard input is borrowed, every other stream owned.
struct CloseUnlessStdin {
  void operator()(FILE* f) const {
    if (f != stdin) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, CloseUnlessStdin>;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

File open_input(const std::string& path) {
  struct stat info;
  if (path == "-") {
    if (fstat(STDIN_FILENO, &info) != 0) {
      throw Error(errno == EBADF ? "standard input is closed" : system_error("standard input"));
    }
    if (S_ISDIR(info.st_mode)) throw Error("standard input is a directory");
    return File(stdin);
  }
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error(system_error("cannot open " + path));
  if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw Error(path + " is a directory");
  }
  return file;
}

// Size of a regular file, or -1 for a pipe or terminal.
long long file_size(FILE* file) {
  struct stat info;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

// Bytes left to read in a regular file, or -1.
long long bytes_left(FILE* file) {
  const long long size = file_size(file);
  const long position = size < 0 ? -1 : std::ftell(file);
  return position < 0 ? -1 : size - position;
}

// Up to size bytes from the start of a stream not read yet, read past its FILE buffer.
size_t read_prefix(FILE* file, const std::string& name, unsigned char* prefix, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fileno(file), prefix + got, size - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(system_error("cannot read " + name));
    }
    got += static_cast<size_t>(n);
  }
  return got;
}

// A stream that yields the bytes already read from a pipe, then the rest of it: how the format of
// a pipe is told from its first bytes without losing them.
struct Replay {
  File inner;
  unsigned char prefix[16];
  size_t size;
  size_t position = 0;
};

ssize_t replay_read(void* cookie, char* buffer, size_t size) {
  Replay* replay = static_cast<Replay*>(cookie);
  if (replay->position < replay->size) {
    const size_t n = std::min(size, replay->size - replay->position);
    std::memcpy(buffer, replay->prefix + replay->position, n);
    replay->position += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t n;
  do {
    n = read(fileno(replay->inner.get()), buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

int replay_close(void* cookie) {
  delete static_cast<Replay*>(cookie);
  return 0;
}

// The stream from its start again, after read_prefix took its first size bytes.
File rewound(File file, const unsigned char* prefix, size_t size) {
  if (lseek(fileno(file.get()), 0, SEEK_SET) == 0) return file;
  auto replay = std::make_unique<Replay>();
  std::memcpy(replay->prefix, prefix, size);
  replay->size = size;
  replay->inner = std::move(file);
  FILE* stream = fopencookie(replay.get(), "rb", {replay_read, nullptr, nullptr, replay_close});
  if (!stream) throw Error(system_error("cannot read the input"));
  replay.release();
  return File(stream);
}

std::string extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::optional<FileKind> raw_kind(const std::string& path) {
  const std::string ext = extension(path);
  if (ext == "nv21") return FileKind::kNv21;
  if (ext == "i420" || ext == "yuv") return FileKind::kI420;
  if (ext == "rgba") return FileKind::kRgba;
  return std::nullopt;
}

// Bytes of one raw frame of the kind.
uint64_t raw_frame_bytes(FileKind kind, int width, int height) {
  if (kind != FileKind::kRgba) return frame_byte_count(width, height);
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
}

std::optional<int> parse_positive(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// One header line without its newline; false at the end of the input before any byte.
bool read_line(FILE* in, const std::string& name, std::string& line) {
  line.clear();
  for (int c = std::fgetc(in); c != '\n'; c = std::fgetc(in)) {
    if (c == EOF) {
      if (std::ferror(in)) throw Error(system_error("cannot read " + name));
      if (line.empty()) return false;
      throw Error(name + ": unexpected end of the Y4M stream");
    }
    if (line.size() == kMaxY4mLine) throw Error(name + ": not a Y4M stream (header line too long)");
    line.push_back(static_cast<char>(c));
  }
  return true;
}

// The 4:2:0 colour spaces of Y4M, which differ only in chroma siting.
bool is_8bit_420(std::string_view colour_space) {
  return colour_space == "420" || colour_space == "420jpeg" || colour_space == "420paldv" ||
         colour_space == "420mpeg2";
}

class PhotoSource : public FrameSource {
 public:
  explicit PhotoSource(RgbImage image) : image_(std::move(image)) {
    size_ = {image_.width, image_.height};
  }
  bool next(Frame& frame) override {
    if (done_) return false;
    frame = to_frame(image_);
    done_ = true;
    return true;
  }
  int frame_count() const override { return 1; }
  bool is_video() const override { return false; }
  const RgbImage* photo() const override { return &image_; }

 private:
  RgbImage image_;
  bool done_ = false;
};

// 8-bit 4:2:0 Y4M; the header's other fields are kept for the output.
class Y4mSource : public FrameSource {
 public:
  Y4mSource(File file, std::string name) : file_(std::move(file)), name_(std::move(name)) {
    std::string header;
    if (!read_line(file_.get(), name_, header)) throw Error(name_ + ": empty input");
    std::istringstream tokens(header);
    std::string token;
    tokens >> token;
    if (token != kY4mMagic) throw Error(name_ + ": not a Y4M stream");
    while (tokens >> token) {
      const std::string_view value = std::string_view(token).substr(1);
      if (token[0] == 'W' || token[0] == 'H') {
        const std::optional<int> side = parse_positive(value);
        if (!side) throw Error(name_ + ": bad Y4M frame size " + token);
        (token[0] == 'W' ? size_.width : size_.height) = *side;
        continue;
      }
      if (token[0] == 'C' && !is_8bit_420(value)) {
        throw Error(name_ + ": unsupported Y4M colour space " + token +
                    " (only 8-bit 4:2:0 is supported)");
      }
      if (token[0] == 'I' && value != "p" && value != "?") {
        std::fprintf(stderr,
                     "stylize: warning: %s is interlaced (%s); its frames are processed as "
                     "progressive pictures\n",
                     name_.c_str(), token.c_str());
      }
      if (token == "XCOLORRANGE=FULL") full_range_ = true;
      params_ += (params_.empty() ? "" : " ") + token;
    }
    if (size_.width == 0 || size_.height == 0) throw Error(name_ + ": Y4M header without W and H");
    if (!picture_size_ok(size_.width, size_.height)) {
      throw Error(name_ + ": " + picture_size_error(size_.width, size_.height));
    }
    // A file that cannot hold its first frame is found out before that frame's memory is taken.
    const long long left = bytes_left(file_.get());
    if (left >= 0) {
      const auto frame_record = static_cast<long long>(sizeof kFrameTag) +
                                static_cast<long long>(frame_byte_count(size_.width, size_.height));
      if (left > 0 && left < frame_record) throw Error(name_ + ": frame 1 is truncated");
      frame_count_ = static_cast<int>(left / frame_record);
    }
  }

  bool next(Frame& frame) override {
    std::string line;
    if (!read_line(file_.get(), name_, line)) return false;
    ++frames_read_;
    if (!line.starts_with(kFrameTag)) {
      throw Error(name_ + ": frame " + std::to_string(frames_read_) + " has no FRAME header");
    }
    frame = Frame(size_.width, size_.height, full_range_);
    if (std::fread(frame.bytes.data(), 1, frame.bytes.size(), file_.get()) != frame.bytes.size()) {
      if (std::ferror(file_.get())) throw Error(system_error("cannot read " + name_));
      throw Error(name_ + ": frame " + std::to_string(frames_read_) + " is truncated");
    }
    return true;
  }
  int frame_count() const override { return frame_count_; }
  std::string y4m_params() const override { return params_; }

 private:
  File file_;
  std::string name_;
  std::string params_;
  bool full_range_ = false;  // video is studio range unless it says otherwise
  int frame_count_ = 0;
  int frames_read_ = 0;
};

// Headerless frames one after another; camera frames are full range. The size and the file's
// length are checked before any frame memory is taken.
class RawSource : public FrameSource {
 public:
  RawSource(File file, std::string name, Size size, FileKind kind)
      : file_(std::move(file)), name_(std::move(name)), kind_(kind) {
    size_ = size;
    if (!picture_size_ok(size_.width, size_.height)) {
      throw Error(name_ + ": " + picture_size_error(size_.width, size_.height));
    }
    const long long bytes = file_size(file_.get());
    const auto frame_bytes = static_cast<long long>(raw_frame_bytes(kind, size.width, size.height));
    if (bytes < 0) throw Error(name_ + ": raw input must be a regular file");
    if (bytes == 0 || bytes % frame_bytes != 0) {
      throw Error(name_ + ": " + std::to_string(bytes) + " bytes are not a whole number of " +
                  std::to_string(size.width) + "x" + std::to_string(size.height) + " frames (" +
                  std::to_string(frame_bytes) + " bytes each)");
    }
    frame_count_ = static_cast<int>(bytes / frame_bytes);
    buffer_.resize(static_cast<size_t>(frame_bytes));
  }

  bool next(Frame& frame) override {
    const size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
    if (got == 0 && std::feof(file_.get())) return false;
    if (got != buffer_.size()) throw Error(system_error("cannot read " + name_));
    if (kind_ == FileKind::kNv21) {
      frame = from_nv21(buffer_.data(), size_.width, size_.height, true);
    } else if (kind_ == FileKind::kRgba) {
      frame = from_rgba(buffer_.data(), size_.width, size_.height);
    } else {
      frame = Frame(size_.width, size_.height, true);
      frame.bytes = buffer_;
    }
    return true;
  }
  int frame_count() const override { return frame_count_; }

 private:
  File file_;
  std::string name_;
  FileKind kind_;
  Bytes buffer_;
  int frame_count_ = 0;
};

std::string one_picture_error(const std::string& path) {
  return path + " holds one picture but the input has more frames; write .y4m or raw for video";
}

class ImageSink : public FrameSink {
 public:
  ImageSink(FileKind kind, OutputFile& out) : kind_(kind), out_(out) {}
  void write_frame(const Frame& frame) override { write_image(to_rgb(frame)); }
  void write_image(const RgbImage& image) override {
    if (written_) throw Error(one_picture_error(out_.path()));
    written_ = true;
    if (kind_ == FileKind::kPng) {
      write_png(out_.stream(), out_.path(), image);
    } else {
      write_jpeg(out_.stream(), out_.path(), image);
    }
  }

 private:
  FileKind kind_;
  OutputFile& out_;
  bool written_ = false;
};

class Y4mSink : public FrameSink {
 public:
  Y4mSink(OutputFile& out, std::string params) : out_(out), params_(std::move(params)) {}
  void write_frame(const Frame& frame) override {
    if (!header_written_) {
      const std::string header = std::string(kY4mMagic) + " W" + std::to_string(frame.width) +
                                 " H" + std::to_string(frame.height) +
                                 (params_.empty() ? "" : " ") + params_ + "\n";
      out_.write(header.data(), header.size());
      header_written_ = true;
    }
    out_.write(kFrameTag, sizeof kFrameTag - 1);
    out_.write("\n", 1);
    out_.write(frame.bytes.data(), frame.bytes.size());
  }

 private:
  OutputFile& out_;
  std::string params_;
  bool header_written_ = false;
};

class RawSink : public FrameSink {
 public:
  RawSink(FileKind kind, OutputFile& out) : kind_(kind), out_(out) {}
  void write_frame(const Frame& frame) override {
    if (kind_ == FileKind::kNv21) {
      const Bytes nv21 = to_nv21(frame);
      out_.write(nv21.data(), nv21.size());
    } else if (kind_ == FileKind::kRgba) {
      const Bytes rgba = to_rgba(frame);
      out_.write(rgba.data(), rgba.size());
    } else {
      out_.write(frame.bytes.data(), frame.bytes.size());
    }
  }

 private:
  FileKind kind_;
  OutputFile& out_;
};

}  // namespace

FileKind output_kind(const std::string& path) {
  if (path == "-") return FileKind::kY4m;
  const std::string ext = extension(path);
  if (ext == "png") return FileKind::kPng;
  if (ext == "jpg" || ext == "jpeg") return FileKind::kJpeg;
  if (ext == "y4m") return FileKind::kY4m;
  if (const std::optional<FileKind> raw = raw_kind(path)) return *raw;
  throw UsageError("cannot tell the output format of '" + path +
                   "': name it .png, .jpg, .y4m, .nv21, .i420, .yuv or .rgba, or '-' for Y4M on "
                   "standard output");
}

std::unique_ptr<FrameSource> open_source(const std::string& path,
                                         const std::optional<Size>& raw_size) {
  const std::optional<FileKind> raw = path == "-" ? std::nullopt : raw_kind(path);
  if (raw && !raw_size) throw UsageError("raw input " + path + " needs --size WxH");
  if (!raw && raw_size) {
    throw UsageError("--size is for raw input only (.nv21, .i420, .yuv or .rgba files)");
  }

  File file = open_input(path);
  const std::string name = path == "-" ? "standard input" : path;
  if (raw) return std::make_unique<RawSource>(std::move(file), name, *raw_size, *raw);

  // The content decides, not the name, for files and standard input alike.
  unsigned char magic[sizeof kY4mMagic - 1] = {};
  const size_t got = read_prefix(file.get(), name, magic, sizeof magic);
  if (got == 0) throw Error(name + ": empty input");
  file = rewound(std::move(file), magic, got);
  static constexpr unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got >= sizeof kPngMagic && std::memcmp(magic, kPngMagic, sizeof kPngMagic) == 0) {
    return std::make_unique<PhotoSource>(read_png(file.get(), name));
  }
  if (got >= 3 && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff) {
    return std::make_unique<PhotoSource>(read_jpeg(file.get(), name));
  }
  if (got == sizeof magic && std::memcmp(magic, kY4mMagic, sizeof magic) == 0) {
    return std::make_unique<Y4mSource>(std::move(file), name);
  }
  throw Error(name + ": not a PNG, JPEG or Y4M " + (path == "-" ? "stream" : "file"));
}

void check_output_fits(FileKind kind, const std::string& path, int64_t width, int64_t height,
                       int frames) {
  if ((kind == FileKind::kPng || kind == FileKind::kJpeg) && frames > 1) {
    throw Error(one_picture_error(path));
  }
  int64_t limit = 0;
  const char* format = "";
  if (kind == FileKind::kPng) {
    limit = PNG_USER_WIDTH_MAX < PNG_USER_HEIGHT_MAX ? PNG_USER_WIDTH_MAX : PNG_USER_HEIGHT_MAX;
    format = "PNG";
  } else if (kind == FileKind::kJpeg) {
    limit = JPEG_MAX_DIMENSION;
    format = "JPEG";
  } else {
    return;
  }
  if (width > limit || height > limit) {
    throw Error("cannot write " + path + ": a " + std::to_string(width) + "x" +
                std::to_string(height) + " picture is larger than " + format + " allows (" +
                std::to_string(limit) + " pixels a side); write .y4m or raw frames");
  }
}

std::string with_frame_rate(const std::string& params, const std::string& rate) {
  std::istringstream tokens(params);
  std::string result = "F" + rate;
  for (std::string token; tokens >> token;) {
    if (token[0] != 'F') result += " " + token;
  }
  return result;
}

std::unique_ptr<FrameSink> open_sink(FileKind kind, OutputFile& out,
                                     const std::string& y4m_params) {
  switch (kind) {
    case FileKind::kPng:
    case FileKind::kJpeg:
      return std::make_unique<ImageSink>(kind, out);
    case FileKind::kY4m:
      return std::make_unique<Y4mSink>(out, y4m_params);
    case FileKind::kNv21:
    case FileKind::kI420:
    case FileKind::kRgba:
      return std::make_unique<RawSink>(kind, out);
  }
  throw Error("unknown output format");
}

}  // namespace sty::tool
