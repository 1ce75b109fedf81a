/*
 * Turns a stored record back into puzzle source, after testing that some source could have
 * produced it. CheckRecord holds each byte against what reading, trimming and placing a line can
 * leave behind, and the first mismatch decides. WriteSource tests nothing itself, so a record goes
 * through CheckRecord first.
 */
#include "source/puzzletext.h"

#include <cstring>

namespace velmo {

namespace {

// Bytes that the reading of a source never leaves in a line.
bool NeverInALine(unsigned char c) { return c == '\0' || c == '\n' || c == '\r' || c == 0x1A; }

// Trimming removes these from the end of a line.
bool TrimmedAtTheEnd(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* CheckRecord(const unsigned char record[kRecordSize]) {
  for (std::size_t y = 0; y < kBoardRows; ++y) {
    const unsigned char* row = record + kRowSize * y;
    if (row[kCells] != 0) return "a board row is not ended by a zero byte";
    for (std::size_t x = 0; x < kCells; ++x) {
      const unsigned char c = row[x];
      // Corners come first: their asterisk would fail the test for one on the board below.
      if (IsCorner(kRowSize * y + x)) {
        if (c != kCorner) return "a corner is not marked with an asterisk";
        continue;
      }
      if (NeverInALine(c)) return "a board cell holds a NUL, line feed, carriage return or Ctrl-Z";
      if (c >= 'A' && c <= 'Z') return "a board cell holds an upper-case letter";
      if (c == kCorner) return "an asterisk stands on the board off the corners";
      // A blank is written as an asterisk, but a tab is a character of its own.
      if (x == kCells - 1 && c == '\t') return "a board row ends in a tab";
    }
  }
  const unsigned char* category = record + kRowSize * kCategoryRow;
  std::size_t length = 0;
  while (length < kRowSize && category[length] != 0) ++length;
  // The count stops at 15 when no zero byte is found, one more than the 14 characters allowed.
  if (length > kCategoryMax) return "the category is not ended by a zero byte";
  for (std::size_t i = length; i < kRowSize; ++i) {
    if (category[i] != 0) return "the category is not filled with zero bytes";
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (NeverInALine(category[i])) return "the category holds a line feed, carriage return or Ctrl-Z";
  }
  if (length > 0 && TrimmedAtTheEnd(category[length - 1])) return "the category ends in a blank";
  return nullptr;
}

std::size_t WriteSource(const unsigned char record[kRecordSize], char out[kSourceMax]) {
  std::size_t n = 0;
  for (std::size_t y = 0; y < kBoardRows; ++y) {
    out[n++] = static_cast<char>('1' + y);
    for (std::size_t x = 0; x < kCells; ++x) {
      const unsigned char c = record[kRowSize * y + x];
      // A space at the end of a row would be trimmed, leaving 13 cells or fewer; an asterisk
      // survives and is placed as a blank again.
      out[n++] = static_cast<char>(c == kBlankCell ? kCorner : c);
    }
    out[n++] = '\n';
  }
  const char* category = reinterpret_cast<const char*>(record + kRowSize * kCategoryRow);
  // Stopping at 14 keeps the output within kSourceMax: 4 * 16 + 1 + 14 + 1 = 80.
  std::size_t length = 0;
  while (length < kCategoryMax && category[length] != '\0') ++length;
  out[n++] = '5';
  std::memcpy(out + n, category, length);
  n += length;
  out[n++] = '\n';
  return n;
}

}  // namespace velmo
