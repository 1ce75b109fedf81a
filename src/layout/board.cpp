#include "layout/board.h"

#include <cstring>

namespace velmo {

namespace {

// The rows a phrase may use, in the order that breaks a tie.
struct Placement {
  int firstRow;
  int rows;
};
constexpr Placement kPlacements[] = {{1, 1}, {1, 2}, {0, 3}, {1, 3}, {0, 4}};

// The first and last rows hold corners, so two cells fewer.
constexpr std::size_t Capacity(int row) { return row == 0 || row == 3 ? kCells - 2 : kCells; }

struct Search {
  const std::size_t* lengths;
  std::size_t words;
  Placement placement;
  Layout trial;
  Layout best;
  std::size_t bestLongest;
  bool found;
};

// Layout `a` beats `b` of the same placement and longest row when its first
// row that differs is longer.
bool LongerFirst(const Layout& a, const Layout& b) {
  for (int r = 0; r < a.rows; ++r) {
    if (a.rowLength[r] != b.rowLength[r]) return a.rowLength[r] > b.rowLength[r];
  }
  return false;
}

// Tries every cut of the words from `first` on into the rows from `row` on.
void Cut(Search& s, int row, std::size_t first, std::size_t longest) {
  const int rows = s.placement.rows;
  if (row == rows) {
    if (first != s.words) return;
    if (!s.found || longest < s.bestLongest || (longest == s.bestLongest && LongerFirst(s.trial, s.best))) {
      s.best = s.trial;
      s.bestLongest = longest;
      s.found = true;
    }
    return;
  }
  const std::size_t capacity = Capacity(s.placement.firstRow + row);
  // Every later row takes at least one word.
  const std::size_t lastEnd = s.words - static_cast<std::size_t>(rows - row - 1);
  std::size_t length = 0;
  for (std::size_t end = first + 1; end <= lastEnd; ++end) {
    length += s.lengths[end - 1] + (end - 1 > first ? 1 : 0);
    if (length > capacity) break;
    s.trial.rowEnd[row] = end;
    s.trial.rowLength[row] = length;
    Cut(s, row + 1, end, length > longest ? length : longest);
  }
}

}  // namespace

bool ChooseLayout(const std::size_t* lengths, std::size_t words, Layout& layout) {
  if (words == 0 || words > kMaxWords) return false;
  bool found = false;
  std::size_t bestLongest = 0;
  for (const Placement& placement : kPlacements) {
    if (found && placement.rows > layout.rows) break;
    if (static_cast<std::size_t>(placement.rows) > words) break;
    Search s{lengths, words, placement, {}, {}, 0, false};
    s.trial.firstRow = placement.firstRow;
    s.trial.rows = placement.rows;
    Cut(s, 0, 0, 0);
    // An earlier placement keeps a tie.
    if (s.found && (!found || s.bestLongest < bestLongest)) {
      layout = s.best;
      bestLongest = s.bestLongest;
      found = true;
    }
  }
  return found;
}

void DrawBoard(const Layout& layout, const unsigned char* const* cells, const std::size_t* lengths,
               char board[kBoardRows][kCells]) {
  std::memset(board, kCorner, kBoardRows * kCells);
  std::size_t word = 0;
  for (int r = 0; r < layout.rows; ++r) {
    char* at = board[layout.firstRow + r] + (kCells - layout.rowLength[r]) / 2;
    for (; word < layout.rowEnd[r]; ++word) {
      std::memcpy(at, cells[word], lengths[word]);
      at += lengths[word] + 1;
    }
  }
}

}  // namespace velmo
