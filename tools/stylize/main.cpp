// stylize: photos and video through libstylizeTamro's frame API, the way a host application drives
// it.
#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "output_file.h"
#include "picture.h"
#include "progress.h"
#include "sheet.h"
#include "streams.h"
#include "stylizer.h"

namespace sty::tool {
namespace {

constexpr char kHelp[] = R"(Usage: stylize [OPTIONS] INPUT -o OUTPUT

Turns photos and video into cartoon-like pictures with libstylizeTamro.

INPUT, recognised by its content (raw frames by their extension):
  photo.png, photo.jpg    a PNG (any depth; transparency is laid on white) or JPEG photo
  clip.y4m, -             8-bit 4:2:0 Y4M video from a file, or from standard input as '-'
  frames.nv21             raw NV21 frames one after another (needs --size)
  frames.i420, .yuv       raw I420 frames one after another (needs --size)

OUTPUT, chosen by its extension:
  .png, .jpg, .jpeg       a picture, from a single-picture input
  .y4m, -                 Y4M video to a file, or to standard output as '-'
  .nv21, .i420, .yuv      raw frames in that layout

Options:
  -o, --output PATH       where to write (required)
  -s, --style N           style 0 ... 8 (default 0)
  -a, --all-styles        write one 3 x 3 sheet of styles 0 ... 8 of a single picture, row by
                          row, each tile marked with its number
  -f, --format nv21|i420  the layout the library is handed (default nv21, as Android cameras
                          deliver it); both give the same picture
      --size WxH          frame size of raw input
  -q, --quiet             no progress line for video
  -h, --help              show this text
      --version           show the version

Pictures of any size work: sides that are not multiples of 8 x 4 are padded by repeating the
last column and row for the library and cropped back, so the output has the input's size.
RGB and YUV are converted with the full-range BT.601 matrix of camera frames; Y4M video is
studio range unless its header says XCOLORRANGE=FULL. The frames of a video share the
library's frame-to-frame memory, so regions and colours stay steady.

Video shows its progress on standard error when that is a terminal. Output is written under
a temporary name and renamed when complete, so a failed run leaves no output file.

Exit status: 0 on success, 1 when the input cannot be read or processed, 2 for bad options.

Examples:
  stylize photo.jpg --style 3 -o cartoon.png
  stylize photo.png --all-styles -o styles.png
  ffmpeg -i in.mp4 -pix_fmt yuv420p -f yuv4mpegpipe - | stylize - -o out.y4m
  ffmpeg -i in.mp4 -pix_fmt yuv420p -f yuv4mpegpipe - | stylize - -o - | ffmpeg -i - out.mp4
  stylize camera.nv21 --size 640x480 --format i420 -o cartoon.y4m
)";

struct Options {
  std::string input;
  std::string output;
  std::optional<int> style;
  bool all_styles = false;
  Layout layout = Layout::kNv21;
  std::optional<Size> raw_size;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int parse_style(std::string_view text) {
  const std::optional<int> style = parse_int(text);
  if (!style || *style < 0 || *style >= kStyleCount) {
    throw UsageError("--style takes 0 ... 8, not '" + std::string(text) + "'");
  }
  return *style;
}

Layout parse_layout(std::string_view text) {
  if (text == "nv21") return Layout::kNv21;
  if (text == "i420") return Layout::kI420;
  throw UsageError("--format takes nv21 or i420, not '" + std::string(text) + "'");
}

Size parse_size(std::string_view text) {
  const size_t x = text.find('x');
  const std::optional<int> width =
      x == std::string_view::npos ? std::nullopt : parse_int(text.substr(0, x));
  const std::optional<int> height =
      x == std::string_view::npos ? std::nullopt : parse_int(text.substr(x + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    throw UsageError("--size takes WIDTHxHEIGHT such as 640x480, not '" + std::string(text) + "'");
  }
  return {*width, *height};
}

Options parse_options(int argc, char** argv) {
  enum { kSize = 256, kVersion };
  static const option kLong[] = {{"output", required_argument, nullptr, 'o'},
                                 {"style", required_argument, nullptr, 's'},
                                 {"all-styles", no_argument, nullptr, 'a'},
                                 {"format", required_argument, nullptr, 'f'},
                                 {"size", required_argument, nullptr, kSize},
                                 {"quiet", no_argument, nullptr, 'q'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, kVersion},
                                 {nullptr, 0, nullptr, 0}};
  Options options;
  opterr = 0;  // our own messages
  for (int c; (c = getopt_long(argc, argv, ":o:s:af:qh", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'o':
        options.output = optarg;
        break;
      case 's':
        options.style = parse_style(optarg);
        break;
      case 'a':
        options.all_styles = true;
        break;
      case 'f':
        options.layout = parse_layout(optarg);
        break;
      case kSize:
        options.raw_size = parse_size(optarg);
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case ':':
        throw UsageError(std::string(argv[optind - 1]) + " needs a value");
      default:  // optopt names an unknown short option; a long one is the last word read
        throw UsageError("unknown option " + (optopt ? std::string("-") + static_cast<char>(optopt)
                                                     : std::string(argv[optind - 1])));
    }
  }
  if (options.help || options.version) return options;
  if (optind == argc) throw UsageError("no input given");
  if (argc - optind > 1) {
    throw UsageError("one input at a time, not '" + std::string(argv[optind + 1]) + "'");
  }
  options.input = argv[optind];
  if (options.output.empty()) throw UsageError("no output given (-o PATH)");
  if (options.all_styles && options.style) {
    throw UsageError("--all-styles makes every style; drop --style");
  }
  return options;
}

void stylize_all(FrameSource& source, const Options& options) {
  Progress progress(source.is_video() && !options.quiet, source.frame_count());
  Stylizer stylizer(source.width(), source.height(), options.layout);
  OutputFile out(options.output);
  const std::unique_ptr<FrameSink> sink =
      open_sink(output_kind(options.output), out, source.y4m_params());
  int frames = 0;
  for (Frame frame; source.next(frame);) {
    sink->write_frame(stylizer.process(frame, options.style.value_or(0)));
    progress.frame_done(++frames);
  }
  if (frames == 0) throw Error(options.input + ": no frames");
  out.commit();
}

void write_style_sheet(FrameSource& source, const Options& options) {
  Frame picture;
  Frame another;
  if (!source.next(picture)) throw Error(options.input + ": no frames");
  if (source.next(another)) throw UsageError("--all-styles takes a single picture, not a video");
  std::vector<RgbImage> tiles;
  for (int style = 0; style < kStyleCount; ++style) {
    // A fresh state for each style: every tile shows the picture as a first frame.
    Stylizer stylizer(picture.width, picture.height, options.layout);
    tiles.push_back(to_rgb(stylizer.process(picture, style)));
  }
  OutputFile out(options.output);
  open_sink(output_kind(options.output), out, kDefaultY4mParams)
      ->write_image(contact_sheet(std::move(tiles)));
  out.commit();
}

void run(const Options& options) {
  output_kind(options.output);  // a bad output name fails before any work
  const std::unique_ptr<FrameSource> source = open_source(options.input, options.raw_size);
  if (options.all_styles) {
    write_style_sheet(*source, options);
  } else {
    stylize_all(*source, options);
  }
}

}  // namespace
}  // namespace sty::tool

int main(int argc, char** argv) {
  using namespace sty::tool;
  try {
    const Options options = parse_options(argc, argv);
    if (options.help) {
      std::fputs(kHelp, stdout);
    } else if (options.version) {
      std::puts("stylize " STY_VERSION);
    } else {
      run(options);
    }
    return 0;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "stylize: %s\nTry 'stylize --help' for more information.\n", e.what());
    return 2;
  } catch (const std::bad_alloc&) {
    std::fputs("stylize: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stylize: %s\n", e.what());
  }
  return 1;
}
