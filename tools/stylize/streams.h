// Where frames come from and where they go: photos, Y4M streams and raw NV21, I420 or RGBA frames.
#ifndef STY_TOOLS_STYLIZE_STREAMS_H_
#define STY_TOOLS_STYLIZE_STREAMS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "output_file.h"
#include "picture.h"

namespace sty::tool {

enum class FileKind { kPng, kJpeg, kY4m, kNv21, kI420, kRgba };

struct Size {
  int width = 0;
  int height = 0;
};

// Y4M header fields after the size for frames the tool made itself from RGB or raw frames.
inline constexpr const char* kDefaultY4mParams = "F25:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL";

// The output format named by the file's extension: .png, .jpg/.jpeg, .y4m, .nv21, .i420/.yuv,
// .rgba; "-" is Y4M on standard output. Throws UsageError for anything else.
FileKind output_kind(const std::string& path);

// PNG and JPEG: formats of one RGB picture.
inline bool is_picture_kind(FileKind kind) {
  return kind == FileKind::kPng || kind == FileKind::kJpeg;
}

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  int width() const { return size_.width; }
  int height() const { return size_.height; }
  // Reads the next frame; false at the end of the input.
  virtual bool next(Frame& frame) = 0;
  // Frames in the input, 0 when unknown (a pipe).
  virtual int frame_count() const = 0;
  virtual bool is_video() const { return true; }
  // The picture itself when the input is a photo, for the library's RGB entry; null for video.
  virtual const RgbImage* photo() const { return nullptr; }
  // The header fields after the size to write when the output is Y4M too.
  virtual std::string y4m_params() const { return kDefaultY4mParams; }

 protected:
  Size size_;
};

// A PNG or JPEG photo, a Y4M stream ("-" for standard input), or raw frames of raw_size in a
// .nv21, .i420/.yuv or .rgba file. Throws Error for unreadable or unsupported input, UsageError for
// a missing or needless raw_size.
std::unique_ptr<FrameSource> open_source(const std::string& path,
                                         const std::optional<Size>& raw_size);

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void write_frame(const Frame& frame) = 0;
  virtual void write_image(const RgbImage& image) { write_frame(to_frame(image)); }
};

// Refuses, before any work, what the output format cannot hold: a picture of width x height, or
// more than one frame in a picture format (frames: as many as known, 0 when unknown).
void check_output_fits(FileKind kind, const std::string& path, int64_t width, int64_t height,
                       int frames);

// Y4M header fields with the frame rate (N:D) replaced.
std::string with_frame_rate(const std::string& params, const std::string& rate);

// Writes frames to out in the given format; a Y4M header takes y4m_params after the size.
std::unique_ptr<FrameSink> open_sink(FileKind kind, OutputFile& out, const std::string& y4m_params);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_STREAMS_H_
