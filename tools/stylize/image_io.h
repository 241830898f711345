// PNG and JPEG files as packed RGB.
#ifndef STY_TOOLS_STYLIZE_IMAGE_IO_H_
#define STY_TOOLS_STYLIZE_IMAGE_IO_H_

#include <cstdio>
#include <string>

#include "picture.h"

namespace sty::tool {

// Any PNG: palette, grey and 16-bit images become 8-bit RGB, transparency is laid on white.
RgbImage read_png(const std::string& path);
// A greyscale or colour JPEG.
RgbImage read_jpeg(const std::string& path);

// path names the file in messages only.
void write_png(FILE* out, const std::string& path, const RgbImage& image);
void write_jpeg(FILE* out, const std::string& path, const RgbImage& image);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_IMAGE_IO_H_
