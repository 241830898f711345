// Allocation sizes computed without 32-bit overflow.
#ifndef STY_BASE_ALLOC_H_
#define STY_BASE_ALLOC_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace sty {

// True when count elements of size bytes form a block the platform can address (PTRDIFF_MAX).
inline bool array_fits(int64_t count, size_t size) {
  return count > 0 && static_cast<uint64_t>(count) <= static_cast<uint64_t>(PTRDIFF_MAX) / size;
}

// malloc of count elements of size bytes; NULL when count is not positive or the block too large.
inline void* alloc_array(int64_t count, size_t size) {
  return array_fits(count, size) ? std::malloc(static_cast<size_t>(count) * size) : nullptr;
}

// alloc_array, cleared to zero bytes.
inline void* alloc_zeroed_array(int64_t count, size_t size) {
  return array_fits(count, size) ? std::calloc(static_cast<size_t>(count), size) : nullptr;
}

}  // namespace sty

#endif  // STY_BASE_ALLOC_H_
