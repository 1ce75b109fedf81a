#include "source/puzzle.h"

#include <cstdint>
#include <cstring>

#include "source/placeline.h"
#include "source/workfile.h"

namespace velmo {

void StartCollecting(Collector& c, std::FILE* outfile) {
  std::memset(c.puzzle, 0, sizeof c.puzzle);
  StartPuzzle(c.kinds);
  c.records = 0;
  c.outfile = outfile;
  c.batched = 0;
}

bool FlushRecords(Collector& c) {
  const std::size_t n = c.batched;
  c.batched = 0;
  return n == 0 || WriteBytes(c.outfile, c.batch, n);
}

StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what, std::size_t length, unsigned long line) {
  PlaceLine(c.puzzle, puzzleline, what, length);
  return Arrive(c.kinds, puzzleline, line) ? StorePuzzle(c) : StoreResult::kCollecting;
}

void MarkCorners(unsigned char puzzle[kRecordSize]) {
  puzzle[kCorners[0]] = kCorner;
  puzzle[kCorners[1]] = kCorner;
  puzzle[kCorners[2]] = kCorner;
  puzzle[kCorners[3]] = kCorner;
}

StoreResult StorePuzzle(Collector& c) {
  if (c.records == kMaxPuzzles) return StoreResult::kTooMany;
  MarkCorners(c.puzzle);
  CopyRecord(c.batch + c.batched, c.puzzle);
  c.batched += kRecordSize;
  if (c.batched >= kTextBlock) {
    if (!WriteBytes(c.outfile, c.batch, kTextBlock)) return StoreResult::kWriteFailed;
    // The part of the record past the block starts the next one.
    c.batched -= kTextBlock;
    std::memcpy(c.batch, c.batch + kTextBlock, c.batched);
  }
  StartPuzzle(c.kinds);
  // The board rows are written whole by the next puzzle, and their zero
  // bytes never change; only the category needs its zeros again.
  std::memset(c.puzzle + kRowSize * kCategoryRow, 0, kRowSize);
  ++c.records;
  return StoreResult::kStored;
}

}  // namespace velmo
