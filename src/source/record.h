// The 75-byte puzzle record: the one place that defines its layout.
#pragma once

#include <cstddef>

namespace velmo {

constexpr std::size_t kRowSize = 15;     // 14 cells or characters and a zero byte
constexpr std::size_t kRows = 5;         // four board rows, then the category
constexpr std::size_t kBoardRows = 4;
constexpr std::size_t kCells = 14;
constexpr std::size_t kCategoryRow = 4;
constexpr std::size_t kCategoryMax = 14;
constexpr std::size_t kRecordSize = kRowSize * kRows;  // 75

// A database counts its records, the header record among them, in 16 bits.
constexpr unsigned kMaxPuzzles = 65534;

constexpr unsigned char kCorner = '*';
constexpr unsigned char kBlankCell = ' ';

// Record offsets of the four corner cells, which are not part of the board.
constexpr std::size_t kCorners[4] = {
    0, kCells - 1, kRowSize * (kBoardRows - 1), kRowSize * (kBoardRows - 1) + kCells - 1};

constexpr bool IsCorner(std::size_t offset) {
  return offset == kCorners[0] || offset == kCorners[1] || offset == kCorners[2] ||
         offset == kCorners[3];
}

}  // namespace velmo
