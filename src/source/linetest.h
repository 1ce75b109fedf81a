#pragma once

#include <cstddef>

#include "source/record.h"

namespace velmo {

enum class LineVerdict {
  kSkip,           // a comment or blank line
  kPuzzleLine,     // a puzzle line to hand on
  kInvalidNumber,  // the leading character is not a digit 1 to 5
  kInvalidLength,  // not 14 cells after a row digit, or more than 14 category characters
  kDuplicate,      // this line kind has already arrived for the puzzle being collected
};

// Whether `text` characters after the digit of kind `index` (0 to 3 for
// the board rows, 4 for the category) pass the length test: a row is
// exactly 14 cells, and a category longer than its row would run past the
// end of the record.
inline bool FitsKind(int index, std::size_t text) {
  return index == static_cast<int>(kCategoryRow) ? text <= kCategoryMax : text == kCells;
}

// Tests a trimmed line of `length` characters, reading none beyond them. For a puzzle line, `index` is set to its kind index
// (0 to 3 for the board rows, 4 for the category). The tests run in the
// order of the verdicts above; the first that fails decides.
LineVerdict TestLine(const char* buffer, std::size_t length, const unsigned char linecheck[5], int& index);

}  // namespace velmo
