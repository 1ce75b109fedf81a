// Numbers written the way the programs' messages and comments write them,
// without stdio's formatting, into a caller's buffer from its end.
#pragma once

#include <cstddef>

namespace velmo {

// Room enough for either form of any value.
constexpr std::size_t kDigitsRoom = 24;

// `value` in decimal, written to end just before `end`; returns its start.
inline char* Decimal(char* end, unsigned long value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return end;
}

// `value` in upper-case hex, at least two digits, as printf's %02X writes it.
inline char* Hex(char* end, unsigned value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  char* const last = end;
  do {
    *--end = kHex[value & 15];
    value >>= 4;
  } while (value > 0);
  if (last - end < 2) *--end = '0';
  return end;
}

}  // namespace velmo
