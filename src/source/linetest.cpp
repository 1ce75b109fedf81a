#include "source/linetest.h"

namespace velmo {

LineVerdict TestLine(const char* buffer, std::size_t length, const unsigned char linecheck[5], int& index) {
  // Most lines are puzzle lines, whose kind digit no comment or blank line
  // starts with: they are told apart first. Unsigned, so that a byte from
  // 0x80 up fails like any other non-digit.
  const unsigned kind = static_cast<unsigned char>(length > 0 ? buffer[0] : 0) - static_cast<unsigned>('1');
  if (kind > 4) {
    if (length == 0 || (length >= 2 && buffer[0] == '/' && buffer[1] == '/')) return LineVerdict::kSkip;
    return LineVerdict::kInvalidNumber;
  }
  index = static_cast<int>(kind);
  const std::size_t text = length - 1;
  if (!FitsKind(index, text)) return LineVerdict::kInvalidLength;
  if (linecheck[index] != 0) return LineVerdict::kDuplicate;
  return LineVerdict::kPuzzleLine;
}

}  // namespace velmo
