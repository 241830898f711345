// Writes pictures whose headers promise more than their files hold, for the tool's error tests:
//   make_damaged_inputs DIR
// DIR/png_WxH.png     a PNG header of W x H with sixteen rows of data, then nothing
// DIR/jpeg_WxH.jpg    a baseline JPEG whose frame header says W x H, over 16 x 16 pixels of data
// DIR/progressive_WxH.jpg  the same as a progressive JPEG, which libjpeg buffers whole
// for the sizes below. Headers carry correct checksums, so a reader gets as far as the size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstddef> and <cstdio>, which it needs
#include <png.h>

namespace {

struct Size {
  uint32_t width;
  uint32_t height;
};

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "make_damaged_inputs: %s\n", message.c_str());
  std::exit(1);
}

std::string name(const std::string& dir, const char* kind, Size size, const char* extension) {
  return dir + "/" + kind + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
         extension;
}

void write_png_header(const std::string& path, Size size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) die("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) die("libpng failed on " + path);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_init_io(png, out);
  // Stored, not compressed: sixteen rows are more than zlib and libpng buffer, so the first data
  // chunk is written out.
  png_set_compression_level(png, 0);
  png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size.width, 128);
  for (int i = 0; i < 16; ++i) png_write_row(png, row.data());
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// A 16 x 16 JPEG in memory.
std::vector<uint8_t> small_jpeg(bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(16 * 3, 100);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + length);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// The JPEG with its frame header (SOF0 or SOF2) claiming size; the segment has no checksum.
void write_jpeg_claiming(const std::string& path, bool progressive, Size size) {
  std::vector<uint8_t> bytes = small_jpeg(progressive);
  const uint8_t marker = progressive ? 0xc2 : 0xc0;
  size_t at = 2;
  while (at + 4 < bytes.size() && !(bytes[at] == 0xff && bytes[at + 1] == marker)) {
    at += 2 + (static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
  }
  if (at + 9 >= bytes.size()) die("no frame header in the JPEG written for " + path);
  // ff cN, length (2), precision (1), height (2), width (2)
  bytes[at + 5] = static_cast<uint8_t>(size.height >> 8);
  bytes[at + 6] = static_cast<uint8_t>(size.height);
  bytes[at + 7] = static_cast<uint8_t>(size.width >> 8);
  bytes[at + 8] = static_cast<uint8_t>(size.width);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    die("cannot write " + path);
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) die("usage: make_damaged_inputs DIR");
  const std::string dir = argv[1];
  // The library's limit: 5800 x 5800 fits it, 5800 x 5812 does not; 65500 x 65500 is JPEG's
  // largest, 100000 x 100000 beyond it.
  for (const Size size : {Size{5800, 5800}, Size{5800, 5812}, Size{100000, 100000}}) {
    write_png_header(name(dir, "png", size, ".png"), size);
  }
  for (const Size size : {Size{5800, 5800}, Size{5800, 5812}, Size{65500, 65500}}) {
    write_jpeg_claiming(name(dir, "jpeg", size, ".jpg"), false, size);
    write_jpeg_claiming(name(dir, "progressive", size, ".jpg"), true, size);
  }
  return 0;
}
