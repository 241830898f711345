#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace sty::test {

std::string data_path(const std::string& name) { return STY_TEST_DATA_DIR "/" + name; }

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ADD_FAILURE() << "cannot open " << path;
    return bytes;
  }
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
  std::fclose(f);
  return bytes;
}

Video read_y4m(const std::string& path) {
  Video video;
  const std::vector<uint8_t> bytes = read_file(path);
  size_t pos = 0;
  auto read_line = [&]() {
    std::string line;
    while (pos < bytes.size() && bytes[pos] != '\n') line += static_cast<char>(bytes[pos++]);
    ++pos;
    return line;
  };
  const std::string header = read_line();
  if (header.rfind("YUV4MPEG2", 0) != 0) {
    ADD_FAILURE() << path << " is not a Y4M file";
    return video;
  }
  std::sscanf(std::strstr(header.c_str(), " W") + 2, "%d", &video.width);
  std::sscanf(std::strstr(header.c_str(), " H") + 2, "%d", &video.height);
  const size_t frame_size = static_cast<size_t>(video.width) * video.height * 3 / 2;
  while (pos < bytes.size()) {
    if (read_line().rfind("FRAME", 0) != 0 || pos + frame_size > bytes.size()) break;
    video.frames.emplace_back(bytes.begin() + pos, bytes.begin() + pos + frame_size);
    pos += frame_size;
  }
  return video;
}

std::vector<uint8_t> i420_to_nv21(const std::vector<uint8_t>& i420, int width, int height) {
  const size_t n = static_cast<size_t>(width) * height, q = n / 4;
  std::vector<uint8_t> nv21(i420.begin(), i420.begin() + n);
  nv21.resize(n + 2 * q);
  for (size_t i = 0; i < q; ++i) {
    nv21[n + 2 * i] = i420[n + q + i];
    nv21[n + 2 * i + 1] = i420[n + i];
  }
  return nv21;
}

std::vector<uint8_t> nv21_to_i420(const std::vector<uint8_t>& nv21, int width, int height) {
  const size_t n = static_cast<size_t>(width) * height, q = n / 4;
  std::vector<uint8_t> i420(nv21.begin(), nv21.begin() + n);
  i420.resize(n + 2 * q);
  for (size_t i = 0; i < q; ++i) {
    i420[n + q + i] = nv21[n + 2 * i];
    i420[n + i] = nv21[n + 2 * i + 1];
  }
  return i420;
}

std::vector<uint8_t> resize_i420_nearest(const std::vector<uint8_t>& i420, int width, int height,
                                         int new_width, int new_height) {
  std::vector<uint8_t> out(static_cast<size_t>(new_width) * new_height * 3 / 2);
  auto plane = [&](const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        dst[static_cast<size_t>(y) * dw + x] =
            src[static_cast<size_t>(y * sh / dh) * sw + static_cast<size_t>(x * sw / dw)];
  };
  const size_t n = static_cast<size_t>(width) * height,
               dn = static_cast<size_t>(new_width) * new_height;
  plane(i420.data(), width, height, out.data(), new_width, new_height);
  plane(i420.data() + n, width / 2, height / 2, out.data() + dn, new_width / 2, new_height / 2);
  plane(i420.data() + n + n / 4, width / 2, height / 2, out.data() + dn + dn / 4, new_width / 2,
        new_height / 2);
  return out;
}

std::string digest(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037ull;  // the standard 64-bit offset basis
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size);
  for (auto& b : v) b = static_cast<uint8_t>(rng() >> 24);
  return v;
}

}  // namespace sty::test
