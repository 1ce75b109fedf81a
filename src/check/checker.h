// VelmoCheck's pass: a puzzle source read exactly as VelmoDB reads it, with
// every line test of VelmoDB's, reporting every problem instead of stopping
// at the first.
#pragma once

#include <cstdint>
#include <cstdio>

#include "check/report.h"
#include "source/record.h"
#include "source/textreader.h"

namespace velmo {

// What a pass needs besides the stack, allocated once for all files.
struct CheckSpace {
  TextReader reader;
  // Translated-text offsets of dropped carriage returns not yet matched to a line.
  std::uint64_t returns[kTextBlock + kBufferSize];
  std::size_t returnsHead;
  std::size_t returnsTail;
  bool returnsLost;
  bool ctrlZ;           // a Ctrl-Z ended the text
  bool ctrlZLast;       // ... as the last byte of its block
  std::uint64_t ctrlZAt;
  // The puzzles completed so far, as stored, to find one given twice.
  unsigned char records[kMaxPuzzles][kRecordSize];
  unsigned long firstLines[kMaxPuzzles];
  // Open addressing over `records`: index + 1 (0 for a free slot) in the low
  // half, the upper half of the record's hash in the high half, so that most
  // lookups touch the slot alone.
  std::uint64_t slots[1u << 17];
  // The records the last pass left in `slots`, to clear only theirs when
  // there are few; more than kMaxPuzzles until a pass has run.
  std::uint32_t filled = kMaxPuzzles + 1;
};

struct CheckResult {
  bool readFailed;          // errno says why
  unsigned long firstError;  // the line of the first error, where VelmoDB stops; 0 for none
};

// Checks one source; `name` is how the diagnostics name it.
CheckResult CheckSource(std::FILE* in, const char* name, CheckSpace& space, Reporter& reporter);

}  // namespace velmo
