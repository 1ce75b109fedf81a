// Lays a phrase's words out on the 4 x 14 board: which rows, which words in
// each, centred. The same words always give the same board.
#pragma once

#include <cstddef>

#include "source/record.h"

namespace velmo {

// A phrase with more words than this cannot fit: each word takes a cell and
// a blank, and the board has four rows of at most 14 cells.
constexpr std::size_t kMaxWords = 4 * (kCells + 1) / 2;

struct Layout {
  int firstRow;              // 0 to 3: the board row the phrase starts in
  int rows;                  // 1 to 4
  std::size_t rowEnd[4];     // one past the last word of each used row
  std::size_t rowLength[4];  // cells each used row takes, its blanks between words included
};

// Chooses the layout of `words` words of the given lengths (1 to 14 each):
// fewest rows, then the shortest longest row, then the earlier choice of
// rows, then the longer rows first. False when there is none.
bool ChooseLayout(const std::size_t* lengths, std::size_t words, Layout& layout);

// Fills the four board rows of 14 cells: each used row centred, every blank
// cell written as '*'. `cells[w]` holds word w's `lengths[w]` bytes.
void DrawBoard(const Layout& layout, const unsigned char* const* cells, const std::size_t* lengths,
               char board[kBoardRows][kCells]);

}  // namespace velmo
