// Allocation sizes computed without 32-bit overflow.
#ifndef STY_BASE_ALLOC_H_
#define STY_BASE_ALLOC_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace sty {

// malloc of count elements of size bytes; NULL when count is not positive or the block would exceed
// PTRDIFF_MAX, the largest object the platform can address.
inline void* alloc_array(int64_t count, size_t size) {
  if (count <= 0 || static_cast<uint64_t>(count) > static_cast<uint64_t>(PTRDIFF_MAX) / size) {
    return nullptr;
  }
  return std::malloc(static_cast<size_t>(count) * size);
}

}  // namespace sty

#endif  // STY_BASE_ALLOC_H_
