// Reads a puzzle database back, trusting nothing in it: every size, count
// and offset is checked against the file's length and the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pdb/layout.h"

namespace velmo {

struct DatabaseView {
  char name[kNameSize];  // NUL-terminated
  std::uint16_t puzzles;
  std::uint32_t firstPuzzle;  // file offset of puzzle record 1
};

struct Fault {
  const char* what;
  long record;  // the record it concerns, or -1 for the file as a whole
  bool unreadable;  // the file could not be read, as opposed to holding something wrong
};

// Where a database the game reads differs from what VelmoDB writes, a
// sentence for each field, as the handheld's own backups change them.
constexpr std::size_t kMaxDifferences = 16;
constexpr std::size_t kDifferenceSize = 160;
struct Differences {
  std::size_t count;
  char text[kMaxDifferences][kDifferenceSize];
};

// Reads the header, the record list, the header record and every puzzle
// record; true when all of it is a puzzle database the game reads and whose
// puzzles some source gives. `differences` lists what VelmoDB would write
// otherwise.
bool CheckDatabase(std::FILE* file, DatabaseView& view, Fault& fault, Differences& differences);

// Positions a checked database at its first puzzle record; then each
// ReadPuzzle reads the next one, in order.
bool SeekPuzzles(std::FILE* file, const DatabaseView& view);
bool ReadPuzzle(std::FILE* file, unsigned char record[kRecordSize]);

}  // namespace velmo
