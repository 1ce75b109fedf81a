#pragma once

#include <cstddef>

namespace velmo {

enum class LineVerdict {
  kSkip,           // a comment or blank line
  kPuzzleLine,     // a puzzle line to hand on
  kInvalidNumber,  // the leading character is not a digit 1 to 5
  kInvalidLength,  // not 14 cells after a row digit, or more than 14 category characters
  kDuplicate,      // this line kind has already arrived for the puzzle being collected
};

// Tests a trimmed line of `length` characters, reading none beyond them. For a puzzle line, `index` is set to its kind index
// (0 to 3 for the board rows, 4 for the category). The tests run in the
// order of the verdicts above; the first that fails decides.
LineVerdict TestLine(const char* buffer, std::size_t length, const unsigned char linecheck[5], int& index);

}  // namespace velmo
