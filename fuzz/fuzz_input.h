// The fuzzers' reader of their input: bytes in order, zeros once it runs out.
#ifndef STY_FUZZ_FUZZ_INPUT_H_
#define STY_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>

namespace sty::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t small_signed() { return static_cast<int8_t>(byte()); }
  // Two bytes, the first one high.
  uint32_t word() {
    const uint32_t high = byte();
    return high << 8 | byte();
  }
  // Fills dst from the input, repeating what is left when it runs short.
  void fill(uint8_t* dst, size_t n) {
    const size_t left = size_ - pos_;
    for (size_t i = 0; i < n; ++i) dst[i] = left ? data_[pos_ + i % left] : static_cast<uint8_t>(i);
    pos_ += left < 64 ? left : 64;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace sty::fuzz

#endif  // STY_FUZZ_FUZZ_INPUT_H_
