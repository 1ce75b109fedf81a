#include "source/linetest.h"

namespace velmo {

LineVerdict TestLine(const char* buffer, std::size_t length, const unsigned char linecheck[5], int& index) {
  if (length == 0 || (length >= 2 && buffer[0] == '/' && buffer[1] == '/')) return LineVerdict::kSkip;
  // Taken as a signed byte, so bytes from 0x80 up fail like any other non-digit.
  const int puzzleline = static_cast<signed char>(buffer[0]) - '0';
  if (puzzleline < 1 || puzzleline > 5) return LineVerdict::kInvalidNumber;
  index = puzzleline - 1;
  const std::size_t text = length - 1;
  if (!FitsKind(index, text)) return LineVerdict::kInvalidLength;
  if (linecheck[index] != 0) return LineVerdict::kDuplicate;
  return LineVerdict::kPuzzleLine;
}

}  // namespace velmo
