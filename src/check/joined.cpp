/*
 * Recognises an overlong line as two puzzle lines run together, and words the error for it.
 * JoinedLines picks one place for the break and accepts it only if both parts pass the line test
 * in turn; SayJoined then reports the second part's kind and start.
 */
#include "check/joined.h"

#include <cstdio>

#include "source/cleanup.h"
#include "source/linetest.h"
#include "source/record.h"

namespace velmo {

Joined JoinedLines(const Collecting* c, int kind, const char* text, std::size_t length) {
  constexpr Joined kNone{-1, 0};
  constexpr std::size_t kRowLine = kCells + 1;
  constexpr std::size_t kReadable = 32;
  // A row's line is 15 characters: after a row, the rest begins past the
  // blanks there; before one, the category's line ends there.
  std::size_t at;
  if (kind < 0 || length <= kRowLine) return kNone;
  if (kind < static_cast<int>(kBoardRows)) {
    for (at = kRowLine; at < length && at < kReadable && (text[at] == ' ' || text[at] == '\t');) ++at;
  } else if (length >= kRowLine + 2) {
    // The last 15 characters are taken as the row: a line of 40 breaks at 25. The test above
    // leaves the category at least two characters.
    at = length - kRowLine;
  } else {
    return kNone;
  }
  if (at >= kReadable || at >= length) return kNone;
  // The break made, each part trimmed and tested as VelmoDB tests it.
  Collecting after{};
  if (c) after = *c;
  const Trimmed first = Trim(text, at);
  int k = -1;
  if (TestLine(text, first.length, after.linecheck, k) != LineVerdict::kPuzzleLine || k != kind) return kNone;
  // The first part is entered in the local copy, so the second is tested against what would be
  // collected after it, in a new puzzle where Arrive calls for one.
  if (Arrive(after, kind, 0)) StartPuzzle(after);
  if (TestLine(text + at, length - at, after.linecheck, k) != LineVerdict::kPuzzleLine) return kNone;
  return {k, at};
}

void SayJoined(Voice& v, std::size_t lead, int kind, std::size_t length, const Joined& j) {
  char second[16];
  if (j.kind == static_cast<int>(kCategoryRow)) std::snprintf(second, sizeof second, "the category");
  else std::snprintf(second, sizeof second, "row %d", j.kind + 1);
  // `at` counts from 0 in the trimmed text, columns from 1 in the whole line: 2 blanks before and
  // a break at 15 give column 18.
  const std::size_t column = lead + j.at + 1;
  if (kind < static_cast<int>(kBoardRows)) {
    Say(v, Severity::kError, column,
        "row %d has %zu cells; a row needs exactly %zu: it is row %d joined to %s, which begins here "
        "(break the line before it)",
        kind + 1, length - 1, kCells, kind + 1, second);
  } else {
    Say(v, Severity::kError, column,
        "category has %zu characters; at most %zu: it is the category joined to %s, which begins here "
        "(break the line before it)",
        length - 1, kCategoryMax, second);
  }
}

}  // namespace velmo
