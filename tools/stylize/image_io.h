// PNG and JPEG files as packed RGB.
#ifndef STY_TOOLS_STYLIZE_IMAGE_IO_H_
#define STY_TOOLS_STYLIZE_IMAGE_IO_H_

#include <cstdio>
#include <string>

#include "picture.h"

namespace sty::tool {

// name names the stream in messages only.

// Any PNG: palette, grey and 16-bit images become 8-bit RGB, transparency is laid on white.
RgbImage read_png(FILE* in, const std::string& name);
// A greyscale or colour JPEG.
RgbImage read_jpeg(FILE* in, const std::string& name);

void write_png(FILE* out, const std::string& path, const RgbImage& image);
void write_jpeg(FILE* out, const std::string& path, const RgbImage& image);

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_IMAGE_IO_H_
