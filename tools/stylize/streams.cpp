#include "streams.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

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

File open_input(const std::string& path) {
  if (path == "-") return File(stdin);
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open " + path + ": " + std::strerror(errno));
  return file;
}

// Size of a regular file, or -1 for a pipe or terminal.
long long file_size(FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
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
  return std::nullopt;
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
      if (line.empty() && !std::ferror(in)) return false;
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
      if (token == "XCOLORRANGE=FULL") full_range_ = true;
      params_ += (params_.empty() ? "" : " ") + token;
    }
    if (size_.width == 0 || size_.height == 0) throw Error(name_ + ": Y4M header without W and H");
    if (!picture_size_ok(size_.width, size_.height)) {
      throw Error(name_ + ": " + picture_size_error(size_.width, size_.height));
    }
    const long long bytes = file_size(file_.get());
    if (bytes > 0) {
      const long long frame_bytes =
          static_cast<long long>(Frame::byte_count(size_.width, size_.height));
      frame_count_ = static_cast<int>((bytes - static_cast<long long>(header.size()) - 1) /
                                      (static_cast<long long>(sizeof kFrameTag) + frame_bytes));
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

// Headerless frames one after another; camera frames are full range.
class RawSource : public FrameSource {
 public:
  RawSource(File file, std::string name, Size size, FileKind kind)
      : file_(std::move(file)),
        name_(std::move(name)),
        kind_(kind),
        buffer_(Frame::byte_count(size.width, size.height)) {
    size_ = size;
    if (!picture_size_ok(size_.width, size_.height)) {
      throw Error(name_ + ": " + picture_size_error(size_.width, size_.height));
    }
    const long long bytes = file_size(file_.get());
    const auto frame_bytes = static_cast<long long>(buffer_.size());
    if (bytes < 0) throw Error(name_ + ": raw input must be a regular file");
    if (bytes == 0 || bytes % frame_bytes != 0) {
      throw Error(name_ + ": " + std::to_string(bytes) + " bytes are not a whole number of " +
                  std::to_string(size.width) + "x" + std::to_string(size.height) + " frames (" +
                  std::to_string(frame_bytes) + " bytes each)");
    }
    frame_count_ = static_cast<int>(bytes / frame_bytes);
  }

  bool next(Frame& frame) override {
    const size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
    if (got == 0 && std::feof(file_.get())) return false;
    if (got != buffer_.size()) throw Error("cannot read " + name_);
    if (kind_ == FileKind::kNv21) {
      frame = from_nv21(buffer_.data(), size_.width, size_.height, true);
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
  std::vector<uint8_t> buffer_;
  int frame_count_ = 0;
};

class ImageSink : public FrameSink {
 public:
  ImageSink(FileKind kind, OutputFile& out) : kind_(kind), out_(out) {}
  void write_frame(const Frame& frame) override { write_image(to_rgb(frame)); }
  void write_image(const RgbImage& image) override {
    if (written_) {
      throw Error(out_.path() +
                  " holds one picture but the input has more frames; write .y4m or raw for video");
    }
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
      const std::vector<uint8_t> nv21 = to_nv21(frame);
      out_.write(nv21.data(), nv21.size());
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
  throw UsageError(
      "cannot tell the output format of '" + path +
      "': name it .png, .jpg, .y4m, .nv21, .i420 or .yuv, or '-' for Y4M on standard output");
}

std::unique_ptr<FrameSource> open_source(const std::string& path,
                                         const std::optional<Size>& raw_size) {
  const std::optional<FileKind> raw = path == "-" ? std::nullopt : raw_kind(path);
  if (raw && !raw_size) throw UsageError("raw input " + path + " needs --size WxH");
  if (!raw && raw_size) {
    throw UsageError("--size is for raw input only (.nv21, .i420 or .yuv files)");
  }

  File file = open_input(path);
  const std::string name = path == "-" ? "standard input" : path;
  if (raw) return std::make_unique<RawSource>(std::move(file), name, *raw_size, *raw);
  if (path == "-") return std::make_unique<Y4mSource>(std::move(file), name);

  // The content decides, not the name.
  unsigned char magic[sizeof kY4mMagic - 1] = {};
  const size_t got = std::fread(magic, 1, sizeof magic, file.get());
  std::rewind(file.get());
  static constexpr unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got >= sizeof kPngMagic && std::memcmp(magic, kPngMagic, sizeof kPngMagic) == 0) {
    return std::make_unique<PhotoSource>(read_png(path));
  }
  if (got >= 3 && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff) {
    return std::make_unique<PhotoSource>(read_jpeg(path));
  }
  if (got == sizeof magic && std::memcmp(magic, kY4mMagic, sizeof magic) == 0) {
    return std::make_unique<Y4mSource>(std::move(file), name);
  }
  throw Error(path + ": not a PNG, JPEG or Y4M file");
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
      return std::make_unique<RawSink>(kind, out);
  }
  throw Error("unknown output format");
}

}  // namespace sty::tool
