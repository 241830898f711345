// stylize: photos and video through libstylizeTamro, the way a host application drives it.
#include <getopt.h>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"
#include "output_file.h"
#include "picture.h"
#include "progress.h"
#include "sheet.h"
#include "streams.h"
#include "stylizeTamro/version.h"
#include "stylizer.h"

namespace sty::tool {
namespace {

constexpr char kHelp[] = R"(Usage: stylize [OPTIONS] INPUT -o OUTPUT

Turns photos and video into cartoon-like pictures with libstylizeTamro.

INPUT, recognised by its content (raw frames by their extension):
  photo.png, photo.jpg    a PNG (any depth; transparency is laid on white) or JPEG photo
  clip.y4m                8-bit 4:2:0 Y4M video
  -                       any of these from standard input
  frames.nv21             raw NV21 frames one after another (needs --size)
  frames.i420, .yuv       raw I420 frames one after another (needs --size)
  frames.rgba             raw RGBA frames (bytes R, G, B, A) one after another (needs --size)

OUTPUT, chosen by its extension:
  .png, .jpg, .jpeg       a picture, from a single-picture input
  .y4m, -                 Y4M video to a file, or to standard output as '-' (not a terminal)
  .nv21, .i420, .yuv      raw frames in that layout
  .rgba                   raw RGBA frames, alpha copied from RGBA input (else 255)

Options:
  -o, --output PATH       where to write (required)
  -s, --style N           style 0 ... 8 (default 0), see below
  -a, --all-styles        write one 3 x 3 sheet of styles 0 ... 8 of a single picture, row by
                          row, each tile marked with its number
  -f, --format nv21|i420  the layout the library is handed (default nv21, as Android cameras
                          deliver it); both give the same picture
      --size WxH          frame size of raw input
      --fps RATE          frame rate of Y4M output, such as 30 or 30000/1001 (default: the
                          input's, 25 for raw frames and photos)
      --steady            steady video: still areas keep their colours and outlines while
                          the input holds still (the library's steady mode)
      --refine            the refined look: region boundaries that follow the picture
                          instead of steps, and outlines without specks; slower
  -q, --quiet             no progress line for video
  -h, --help              show this text
      --version           show the version

Styles: each keeps the regions and restyles their colours by its own hue map, saturation
target and spread, and brightening.
  0  bright; moderate saturation, hues close to the original
  1  bright and muted; among the steadiest in video
  2  vivid: strong saturation with a wide spread, little brightening
  3  soft: muted, evenly saturated colours, moderately brighter
  4  bright; reds lean to crimson, oranges to red, yellows to lime
  5  pale: the most muted colours, bright
  6  high key: the strongest brightening, muted colours
  7  warm and saturated: reds lean to orange, oranges to yellow; among the steadiest in video
  8  false colour: hues mirrored about cyan (greens turn blue, blues lime, yellows pink)

Pictures of any size work, odd sides included, and the output has the input's size (the
library pads sides that are not multiples of 8 x 4 by repeating the last column and row).
RGB and YUV are converted with the full-range BT.601 matrix of camera frames; Y4M video is
studio range unless its header says XCOLORRANGE=FULL. The frames of a video share the
library's frame-to-frame memory, which keeps regions in their place where the picture holds
still; colours and outlines still change from frame to frame more than the input does, unless
--steady is given.

Video shows its progress on standard error when that is a terminal. Output appears only when
complete: a failed or interrupted run leaves no output file, and an existing one keeps its mode.

Exit status: 0 on success, 1 when the input cannot be read or processed, 2 for bad options.

Examples:
  stylize photo.jpg --style 3 -o cartoon.png
  stylize photo.png --all-styles -o styles.png
  cat photo.jpg | stylize - -o cartoon.png
  ffmpeg -i in.mp4 -pix_fmt yuv420p -f yuv4mpegpipe - | stylize - -o out.y4m
  stylize clip.y4m --steady --style 3 -o steady.y4m
  ffmpeg -i in.mp4 -pix_fmt yuv420p -f yuv4mpegpipe - | stylize - -o - | ffmpeg -y -i - out.mp4
  stylize camera.nv21 --size 640x480 --fps 30 --format i420 -o cartoon.y4m
)";

struct Options {
  std::string input;
  std::string output;
  std::optional<int> style;
  bool all_styles = false;
  Layout layout = Layout::kNv21;
  std::optional<Size> raw_size;
  std::optional<std::string> frame_rate;  // N:D
  bool steady = false;
  bool refine = false;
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

// Two positive integers joined by separator.
std::optional<std::pair<int, int>> parse_pair(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<int> first = parse_int(text.substr(0, at));
  const std::optional<int> second = parse_int(text.substr(at + 1));
  if (!first || !second || *first <= 0 || *second <= 0) return std::nullopt;
  return std::pair(*first, *second);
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
  const auto size = parse_pair(text, 'x');
  if (!size) {
    throw UsageError("--size takes WIDTHxHEIGHT such as 640x480, not '" + std::string(text) + "'");
  }
  return {size->first, size->second};
}

std::string parse_frame_rate(std::string_view text) {
  const std::optional<int> whole = parse_int(text);
  if (whole && *whole > 0) return std::to_string(*whole) + ":1";
  const auto ratio = parse_pair(text, '/');
  if (!ratio) {
    throw UsageError("--fps takes frames per second such as 30 or 30000/1001, not '" +
                     std::string(text) + "'");
  }
  return std::to_string(ratio->first) + ":" + std::to_string(ratio->second);
}

// Every option, one line each: long name, short letter (0 for none), whether it takes a value,
// and what it does to the options.
struct OptionSpec {
  const char* name;
  char letter;
  bool takes_value;
  void (*apply)(Options& options, std::string_view value);
};

const OptionSpec kOptionSpecs[] = {
    {"output", 'o', true, [](Options& o, std::string_view v) { o.output = v; }},
    {"style", 's', true, [](Options& o, std::string_view v) { o.style = parse_style(v); }},
    {"all-styles", 'a', false, [](Options& o, std::string_view) { o.all_styles = true; }},
    {"format", 'f', true, [](Options& o, std::string_view v) { o.layout = parse_layout(v); }},
    {"size", 0, true, [](Options& o, std::string_view v) { o.raw_size = parse_size(v); }},
    {"fps", 0, true, [](Options& o, std::string_view v) { o.frame_rate = parse_frame_rate(v); }},
    {"steady", 0, false, [](Options& o, std::string_view) { o.steady = true; }},
    {"refine", 0, false, [](Options& o, std::string_view) { o.refine = true; }},
    {"quiet", 'q', false, [](Options& o, std::string_view) { o.quiet = true; }},
    {"help", 'h', false, [](Options& o, std::string_view) { o.help = true; }},
    {"version", 0, false, [](Options& o, std::string_view) { o.version = true; }},
};

Options parse_options(int argc, char** argv) {
  // getopt_long returns the letter of an option, or 256 + its index when it has none.
  constexpr int kLongOnly = 256;
  std::vector<option> long_options;
  std::string letters = ":";  // a leading ':' reports a missing value as ':'
  for (const OptionSpec& spec : kOptionSpecs) {
    const int index = static_cast<int>(long_options.size());
    long_options.push_back({spec.name, spec.takes_value ? required_argument : no_argument, nullptr,
                            spec.letter ? spec.letter : kLongOnly + index});
    if (spec.letter) letters += std::string(1, spec.letter) + (spec.takes_value ? ":" : "");
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  Options options;
  opterr = 0;  // our own messages
  for (int c; (c = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr)) != -1;) {
    if (c == ':') throw UsageError(std::string(argv[optind - 1]) + " needs a value");
    const OptionSpec* spec = nullptr;
    for (size_t i = 0; i < std::size(kOptionSpecs); ++i) {
      const OptionSpec& candidate = kOptionSpecs[i];
      if (candidate.letter ? c == candidate.letter : c == kLongOnly + static_cast<int>(i)) {
        spec = &candidate;
      }
    }
    if (!spec) {  // optopt names an unknown short option; a long one is the last word read
      throw UsageError("unknown option " + (optopt ? std::string("-") + static_cast<char>(optopt)
                                                   : std::string(argv[optind - 1])));
    }
    spec->apply(options, spec->takes_value ? optarg : "");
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

std::string y4m_params(const FrameSource& source, const Options& options) {
  const std::string params = source.y4m_params();
  return options.frame_rate ? with_frame_rate(params, *options.frame_rate) : params;
}

void stylize_all(FrameSource& source, const Options& options, OutputFile& out) {
  // A photo into a picture goes through the library's RGB entry, without YUV frames of its own.
  const FileKind out_kind = output_kind(options.output);
  if (const RgbImage* photo = source.photo(); photo && is_picture_kind(out_kind)) {
    Stylizer stylizer(photo->width, photo->height, options.layout, options.steady, options.refine);
    open_sink(out_kind, out, y4m_params(source, options))
        ->write_image(stylizer.process(*photo, options.style.value_or(0)));
    out.commit();
    return;
  }
  // The first frame is read before the library's state is built, so that a truncated input
  // costs no more than that frame.
  Frame frame;
  if (!source.next(frame)) throw Error(options.input + ": no frames");
  Progress progress(source.is_video() && !options.quiet, source.frame_count());
  Stylizer stylizer(source.width(), source.height(), options.layout, options.steady,
                    options.refine);
  const std::unique_ptr<FrameSink> sink =
      open_sink(output_kind(options.output), out, y4m_params(source, options));
  int frames = 0;
  do {
    sink->write_frame(stylizer.process(frame, options.style.value_or(0)));
    progress.frame_done(++frames);
  } while (source.next(frame));
  out.commit();
}

constexpr char kSheetOfVideo[] = "--all-styles takes a single picture, not a video";

void write_style_sheet(FrameSource& source, const Options& options, OutputFile& out) {
  std::vector<RgbImage> tiles;
  // Every tile shows the picture as the first frame of a stream.
  const auto make_tiles = [&](Stylizer& stylizer, const auto& stylized) {
    for (int style = 0; style < kStyleCount; ++style) {
      if (style > 0) stylizer.reset();
      tiles.push_back(stylized(style));
    }
  };
  if (const RgbImage* photo = source.photo()) {
    Stylizer stylizer(photo->width, photo->height, options.layout, false, options.refine);
    make_tiles(stylizer, [&](int style) { return stylizer.process(*photo, style); });
  } else {
    Frame picture;
    Frame another;
    if (!source.next(picture)) throw Error(options.input + ": no frames");
    if (source.next(another)) throw UsageError(kSheetOfVideo);
    Stylizer stylizer(picture.width, picture.height, options.layout, false, options.refine);
    make_tiles(stylizer, [&](int style) { return to_rgb(stylizer.process(picture, style)); });
  }
  open_sink(output_kind(options.output), out, y4m_params(source, options))
      ->write_image(contact_sheet(std::move(tiles)));
  out.commit();
}

void run(const Options& options) {
  const FileKind out_kind = output_kind(options.output);  // a bad output name fails before any work
  check_output_path(options.output, options.input);
  const std::unique_ptr<FrameSource> source = open_source(options.input, options.raw_size);
  if (options.all_styles && source->frame_count() > 1) throw UsageError(kSheetOfVideo);
  const int sheet_factor = options.all_styles ? kSheetColumns : 1;
  check_output_fits(out_kind, options.output, int64_t{sheet_factor} * source->width(),
                    int64_t{sheet_factor} * source->height(), source->frame_count());
  OutputFile out(options.output);
  if (options.all_styles) {
    write_style_sheet(*source, options, out);
  } else {
    stylize_all(*source, options, out);
  }
}

}  // namespace
}  // namespace sty::tool

int main(int argc, char** argv) {
  using namespace sty::tool;
  // Past a file-size limit, writing fails with a message instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const Options options = parse_options(argc, argv);
    if (options.help) {
      std::fputs(kHelp, stdout);
    } else if (options.version) {
      // The version this tool was built with, and the library's it runs with.
      const uint32_t library = sty_version();
      std::printf("stylize %d.%d.%d (libstylizeTamro %u.%u.%u)\n", STY_VERSION_MAJOR,
                  STY_VERSION_MINOR, STY_VERSION_PATCH, library >> 16, library >> 8 & 0xFF,
                  library & 0xFF);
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
