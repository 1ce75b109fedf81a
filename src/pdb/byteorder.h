// Big-endian conversions for the database. The result's bytes, in memory
// order, are the value's most significant byte first, on any host: they are
// built from shifts, which do not depend on the host's byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace velmo {

inline std::uint32_t htonl(std::uint32_t motorola) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(motorola >> 24), static_cast<unsigned char>(motorola >> 16),
      static_cast<unsigned char>(motorola >> 8), static_cast<unsigned char>(motorola)};
  std::uint32_t lv;
  std::memcpy(&lv, bytes, sizeof lv);
  return lv;
}

inline std::uint16_t htons(std::uint16_t motorola) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(motorola >> 8),
                                  static_cast<unsigned char>(motorola)};
  std::uint16_t iv;
  std::memcpy(&iv, bytes, sizeof iv);
  return iv;
}

}  // namespace velmo
