// Collects the five lines of each puzzle and stores it as a record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "source/collecting.h"
#include "source/placeline.h"
#include "source/record.h"
#include "source/textreader.h"

namespace velmo {

// Records go to the work file a whole block at a time, each block at a
// block's offset in the file (a record may straddle two): one write per
// record would cost more than the rest of the pass, and a write that starts
// off a page boundary costs the file system a split request.
struct Collector {
  unsigned char puzzle[kRecordSize];  // the record being collected
  Collecting kinds;                   // the kinds that have arrived
  std::uint16_t records;              // puzzles stored, in the work file or on their way to it
  std::FILE* outfile;                 // the work file
  std::size_t batched;                // bytes in `batch`, not yet written
  unsigned char batch[kTextBlock + kRecordSize];  // a block, and room for the record that crosses its end
};

enum class StoreResult {
  kCollecting,   // the puzzle still lacks a line kind
  kStored,       // the puzzle was complete and is in the work file
  kTooMany,      // the puzzle was complete, but the database is full: not stored
  kWriteFailed,  // the work file could not be written
};

void StartCollecting(Collector& c, std::FILE* outfile);

// Copies `what`, the `length` characters after the kind digit, into row
// `puzzleline` of the record, a line read on source line `line`; stores the
// record once all five kinds have arrived. The text fits its row: 14
// characters for a board row, at most 14 for the category.
StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what, std::size_t length, unsigned long line);

// Writes the records still in the batch to the work file; false when it cannot.
bool FlushRecords(Collector& c);

// Marks the corners, appends the record to the batch for the work file and
// starts the next puzzle.
StoreResult StorePuzzle(Collector& c);

// The four corners, which are not part of the board, marked '*'; the rows
// were stored as they were placed.
void MarkCorners(unsigned char puzzle[kRecordSize]);

}  // namespace velmo
