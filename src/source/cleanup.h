#pragma once

#include <cstddef>

namespace velmo {

// The text of a line once blanks (NUL, line feed, carriage return, space
// and tab) are trimmed from both ends: `lead` characters in, `length` long.
struct Trimmed {
  std::size_t lead;
  std::size_t length;
};

// Trims the `length` characters at `text`, which hold no NUL. Here, so that
// every line's pass inlines it.
inline Trimmed Trim(const char* text, std::size_t length) {
  // A blank is one load from this table: cheaper than a range test and a
  // bit test in the loops below.
  static constexpr struct Blanks {
    bool is[256];
    constexpr Blanks() : is{} {
      is[static_cast<unsigned char>('\0')] = is[static_cast<unsigned char>('\n')] = true;
      is[static_cast<unsigned char>('\r')] = is[static_cast<unsigned char>(' ')] = is[static_cast<unsigned char>('\t')] = true;
    }
  } kBlanks;
  const auto blank = [](char c) { return kBlanks.is[static_cast<unsigned char>(c)]; };
  // Most lines end with their line feed alone and start with their text:
  // a byte above ' ' is no blank.
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') {
    while (length > 0 && blank(text[length - 1])) --length;
  }
  std::size_t lead = 0;
  if (length > 0 && static_cast<unsigned char>(text[0]) <= ' ') {
    while (lead < length && blank(text[lead])) ++lead;
  }
  return {lead, length - lead};
}

// Trims NUL, line feed, carriage return, space and tab from both ends of the
// NUL-terminated string `what`, in place. `what` has room for at least two
// bytes. Returns the trimmed length, which saves the caller a second count.
std::size_t CleanUp(char* what);

}  // namespace velmo
