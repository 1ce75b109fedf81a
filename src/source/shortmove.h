// Moves of under 16 bytes, too short for a call to memmove to pay and too
// long for a byte loop to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmo {

// Moves `n` (below 16) bytes from `from` to `to` with a few overlapping
// words; every load comes before any store, so the two may overlap.
inline void MoveShort(unsigned char* to, const unsigned char* from, std::size_t n) {
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace velmo
