#include "source/cleanup.h"

#include <cstring>

namespace velmo {

namespace {

bool IsBlank(char c) { return c == '\0' || c == '\n' || c == '\r' || c == ' ' || c == '\t'; }

}  // namespace

std::size_t CleanUp(char* what) {
  std::size_t x = std::strlen(what);
  // Position 0 is left to the leading scan, so a string of blanks ends up empty.
  while (x > 0 && IsBlank(what[x])) --x;
  what[x + 1] = '\0';
  // What is left is positions 0 to x, unless it is a lone NUL.
  const std::size_t length = x + (what[x] != '\0');
  x = 0;
  while (x < length && IsBlank(what[x])) ++x;
  if (x > 0) std::memmove(what, what + x, length - x + 1);
  return length - x;
}

}  // namespace velmo
