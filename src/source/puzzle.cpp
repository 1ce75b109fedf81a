#include "source/puzzle.h"

#include <cstring>

#include "source/workfile.h"

namespace velmo {

void StartCollecting(Collector& c, std::FILE* outfile) {
  std::memset(c.puzzle, 0, sizeof c.puzzle);
  std::memset(c.linecheck, 0, sizeof c.linecheck);
  c.records = 0;
  c.outfile = outfile;
}

StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what) {
  c.linecheck[puzzleline] = 1;
  std::memcpy(c.puzzle + kRowSize * static_cast<std::size_t>(puzzleline), what,
              std::strlen(what) + 1);
  int arrived = 0;
  for (unsigned char seen : c.linecheck) arrived += seen;
  return arrived == 5 ? StorePuzzle(c) : StoreResult::kCollecting;
}

void NormaliseBoard(unsigned char puzzle[kRecordSize]) {
  for (std::size_t y = 0; y < kBoardRows; ++y) {
    unsigned char* row = puzzle + kRowSize * y;
    for (std::size_t x = 0; x < kCells; ++x) {
      // Plain ASCII, whatever the locale: bytes from 0x80 up stay as they are.
      if (row[x] == kCorner) {
        row[x] = kBlankCell;
      } else if (row[x] >= 'A' && row[x] <= 'Z') {
        row[x] = static_cast<unsigned char>(row[x] + ('a' - 'A'));
      }
    }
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
