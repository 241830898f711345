// Helpers shared by the tests: sample data, frames, digests, seeded random bytes.
#ifndef STY_TESTS_SUPPORT_TEST_SUPPORT_H_
#define STY_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sty::test {

// Path of a file under tests/data.
std::string data_path(const std::string& name);

// A 4:2:0 video read from a Y4M file: every frame as I420 bytes (Y, U, V planes).
struct Video {
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint8_t>> frames;
};
// Reads every frame of a 4:2:0 Y4M file; fails the current test on a bad file.
Video read_y4m(const std::string& path);

// Reads a whole file; fails the current test if it cannot.
std::vector<uint8_t> read_file(const std::string& path);

// I420 frame to NV21 and back (same samples, other chroma layout).
std::vector<uint8_t> i420_to_nv21(const std::vector<uint8_t>& i420, int width, int height);
std::vector<uint8_t> nv21_to_i420(const std::vector<uint8_t>& nv21, int width, int height);

// Point-sampled crop or scale of an I420 frame to another size (nearest sample), for size variety.
std::vector<uint8_t> resize_i420_nearest(const std::vector<uint8_t>& i420, int width, int height,
                                         int new_width, int new_height);

// 64-bit FNV-1a digest of a byte range, as 16 hex digits: the standard function, which hosts in any
// language reproduce.
std::string digest(const uint8_t* data, size_t size);
inline std::string digest(const std::vector<uint8_t>& v) { return digest(v.data(), v.size()); }

// Deterministic random bytes.
std::vector<uint8_t> random_bytes(size_t size, uint32_t seed);

}  // namespace sty::test

#endif  // STY_TESTS_SUPPORT_TEST_SUPPORT_H_
