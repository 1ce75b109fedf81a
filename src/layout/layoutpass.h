// VelmoLayout's pass over one input: phrases in, puzzle source out, every
// refused line reported in the GNU form.
#pragma once

#include <cstdio>

namespace velmo {

struct LayoutRun {
  unsigned long puzzles;  // laid out so far, over every input
  bool refused;           // some line was refused
  bool full;              // the puzzle limit was reached: read nothing more
};

enum class InputEnd {
  kRead,         // the whole input, or up to the puzzle limit
  kReadFailed,   // errno says why
  kWriteFailed,  // the puzzle source could not be written
};

// Reads `in` to its end; `name` is how diagnostics and comments name it.
InputEnd LayOutInput(std::FILE* in, const char* name, LayoutRun& run, std::FILE* out, std::FILE* diagnostics);

}  // namespace velmo
