#pragma once

#include <cstddef>

namespace velmo {

// The text of a line once blanks (NUL, line feed, carriage return, space
// and tab) are trimmed from both ends: `lead` characters in, `length` long.
struct Trimmed {
  std::size_t lead;
  std::size_t length;
};

// Trims the `length` characters at `text`, which hold no NUL.
Trimmed Trim(const char* text, std::size_t length);

// Trims NUL, line feed, carriage return, space and tab from both ends of the
// NUL-terminated string `what`, in place. `what` has room for at least two
// bytes. Returns the trimmed length, which saves the caller a second count.
std::size_t CleanUp(char* what);

}  // namespace velmo
