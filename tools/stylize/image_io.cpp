#include "image_io.h"

#include <jerror.h>  // after jpeglib.h, which it needs
#include <jpeglib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "error.h"
#include "stylizeTamro/status.h"

namespace sty::tool {
namespace {

constexpr int kJpegQuality = 92;
// What libjpeg may take while decoding: the coefficients of a progressive JPEG of the largest
// picture the library accepts, with room to spare. A damaged header cannot ask for more.
constexpr long kJpegMemoryBudget = 16L * STY_MAX_PIXELS;

// libjpeg reports errors through a callback that must not return; it jumps back to the caller's
// setjmp. The functions that set it hold no C++ objects of their own across the jump.
struct JpegError {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is also a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int system_error;  // errno when the error was raised: a failed write's reason
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  error->system_error = errno;
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// Data that ends before the picture does, by the end of the file or by a marker in the middle of
// a scan, is only a warning to libjpeg, which fills the rest with grey; here it is an error.
void jpeg_warn(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jpeg_fail(info);
}

JpegError* init_jpeg_error(JpegError* error) {
  jpeg_std_error(&error->manager);
  error->manager.error_exit = jpeg_fail;
  error->manager.emit_message = jpeg_warn;
  error->message[0] = '\0';
  error->system_error = 0;
  return error;
}

// Why writing a picture to out failed: the system's reason when the stream itself failed (a full
// disk, a file-size limit), which the encoders' own messages do not give; otherwise theirs.
std::string write_failure(FILE* out, int system_error, const char* encoder_message) {
  return std::ferror(out) && system_error != 0 ? std::strerror(system_error) : encoder_message;
}

// On failure fills message and returns false.
bool decode_jpeg(FILE* in, RgbImage& image, char* message) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = &init_jpeg_error(&error)->manager;
  if (setjmp(error.jump)) {
    std::strcpy(message, error.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kJpegMemoryBudget;
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  // The size is known from the header; decoding buffers are taken only by jpeg_start_decompress.
  if (!picture_size_ok(info.image_width, info.image_height)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s",
                  picture_size_error(info.image_width, info.image_height).c_str());
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image = RgbImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixel(0, static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool encode_jpeg(FILE* out, const RgbImage& image, char* message) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = &init_jpeg_error(&error)->manager;
  if (setjmp(error.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s",
                  write_failure(out, error.system_error, error.message).c_str());
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image.pixel(0, static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

png_image new_png_image() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

}  // namespace

RgbImage read_png(FILE* in, const std::string& name) {
  png_image png = new_png_image();
  if (!png_image_begin_read_from_stdio(&png, in)) {
    throw Error(name + ": unreadable PNG (" + png.message + ")");
  }
  // Without a colour-space chunk, 16-bit samples are sRGB like 8-bit ones, not linear light.
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png.format = PNG_FORMAT_RGB;
  if (!picture_size_ok(png.width, png.height)) {
    png_image_free(&png);
    throw Error(name + ": " + picture_size_error(png.width, png.height));
  }
  RgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  const png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.bytes.data(), 0, nullptr)) {
    throw Error(name + ": unreadable PNG (" + png.message + ")");
  }
  return image;
}

RgbImage read_jpeg(FILE* in, const std::string& name) {
  RgbImage image;
  char message[JMSG_LENGTH_MAX];
  if (!decode_jpeg(in, image, message)) throw Error(name + ": unreadable JPEG (" + message + ")");
  return image;
}

void write_png(FILE* out, const std::string& path, const RgbImage& image) {
  png_image png = new_png_image();
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // After a failed write libpng only frees its memory, which leaves the write's errno.
  errno = 0;
  if (!png_image_write_to_stdio(&png, out, 0, image.bytes.data(), 0, nullptr)) {
    const int system_error = errno;
    throw Error("cannot write " + path + ": " + write_failure(out, system_error, png.message));
  }
}

void write_jpeg(FILE* out, const std::string& path, const RgbImage& image) {
  char message[JMSG_LENGTH_MAX];
  if (!encode_jpeg(out, image, message)) throw Error("cannot write " + path + ": " + message);
}

}  // namespace sty::tool
