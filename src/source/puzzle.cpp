#include "source/puzzle.h"

#include <array>
#include <cstring>

#include "source/workfile.h"

namespace velmo {

void StartCollecting(Collector& c, std::FILE* outfile) {
  std::memset(c.puzzle, 0, sizeof c.puzzle);
  std::memset(c.linecheck, 0, sizeof c.linecheck);
  c.records = 0;
  c.outfile = outfile;
}

void PlaceLine(unsigned char puzzle[kRecordSize], int puzzleline, const char* what) {
  // The text fits its row: a board row is exactly 14 cells, a category at
  // most 14 characters. The zero bytes after it are still there, since each
  // kind arrives once per puzzle into a zeroed record.
  unsigned char* row = puzzle + kRowSize * static_cast<std::size_t>(puzzleline);
  if (static_cast<std::size_t>(puzzleline) < kBoardRows) {
    std::memcpy(row, what, kCells);
  } else {
    for (std::size_t i = 0; i < kCategoryMax && what[i] != '\0'; ++i) row[i] = static_cast<unsigned char>(what[i]);
  }
}

bool Complete(const unsigned char linecheck[5]) {
  int arrived = 0;
  for (int i = 0; i < 5; ++i) arrived += linecheck[i];
  return arrived == 5;
}

StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what) {
  c.linecheck[puzzleline] = 1;
  PlaceLine(c.puzzle, puzzleline, what);
  return Complete(c.linecheck) ? StorePuzzle(c) : StoreResult::kCollecting;
}

namespace {

// What each byte becomes on the board. Plain ASCII, whatever the locale:
// bytes from 0x80 up stay as they are.
constexpr auto kBoardByte = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  table[kCorner] = kBlankCell;
  return table;
}();

}  // namespace

void NormaliseBoard(unsigned char puzzle[kRecordSize]) {
  for (std::size_t y = 0; y < kBoardRows; ++y) {
    unsigned char* row = puzzle + kRowSize * y;
    for (std::size_t x = 0; x < kCells; ++x) row[x] = kBoardByte[row[x]];
  }
  for (std::size_t corner : kCorners) puzzle[corner] = kCorner;
}

StoreResult StorePuzzle(Collector& c) {
  if (c.records == kMaxPuzzles) return StoreResult::kTooMany;
  NormaliseBoard(c.puzzle);
  if (!WriteRecord(c.outfile, c.puzzle)) return StoreResult::kWriteFailed;
  std::memset(c.linecheck, 0, sizeof c.linecheck);
  std::memset(c.puzzle, 0, sizeof c.puzzle);
  ++c.records;
  return StoreResult::kStored;
}

}  // namespace velmo
