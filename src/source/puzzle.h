// Collects the five lines of each puzzle and stores it as a record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "source/record.h"

namespace velmo {

struct Collector {
  unsigned char puzzle[kRecordSize];  // the record being collected
  unsigned char linecheck[5];         // 1 where that line kind has arrived
  std::uint16_t records;              // puzzles stored in the work file
  std::FILE* outfile;                 // the work file
};

enum class StoreResult {
  kCollecting,   // the puzzle still lacks a line kind
  kStored,       // the puzzle was complete and is in the work file
  kTooMany,      // the puzzle was complete, but the database is full: not stored
  kWriteFailed,  // the work file could not be written
};

void StartCollecting(Collector& c, std::FILE* outfile);

// Copies `what`, the text after the kind digit, into row `puzzleline` of the
// record; stores the record once all five kinds have arrived. The text fits
// its row: 14 characters for a board row, at most 14 for the category.
StoreResult AddPuzzleLine(Collector& c, int puzzleline, const char* what);

// Copies `what` into row `puzzleline` of `puzzle`, as AddPuzzleLine does.
void PlaceLine(unsigned char puzzle[kRecordSize], int puzzleline, const char* what);

// True once all five line kinds have arrived: the puzzle is complete.
bool Complete(const unsigned char linecheck[5]);

// Normalises the board, appends the record to the work file and starts the
// next puzzle.
StoreResult StorePuzzle(Collector& c);

// Blank cells as spaces, board letters in lower case, corners marked.
void NormaliseBoard(unsigned char puzzle[kRecordSize]);

}  // namespace velmo
