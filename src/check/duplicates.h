// The puzzles of one source as stored, to find one given twice.
#pragma once

#include <cstdint>

#include "check/report.h"
#include "source/record.h"

namespace velmo {

struct DuplicateTable {
  unsigned char records[kMaxPuzzles][kRecordSize];
  unsigned long firstLines[kMaxPuzzles];
  // Open addressing over `records`: index + 1 (0 for a free slot) in the low
  // half, the upper half of the record's hash in the high half, so that most
  // lookups touch the slot alone.
  std::uint64_t slots[1u << 17];
  // Records in the table. More than kMaxPuzzles until a pass has run, so
  // that the first clears every slot.
  std::uint32_t stored = kMaxPuzzles + 1;
  // The last record added waits to be looked up until the next diagnostic
  // or record: its slot, too big a table for the cache, is fetched meanwhile.
  bool pending;
  std::uint64_t pendingHash;
};

// Empties the table for the next source.
void StartTable(DuplicateTable& t);

// Adds a stored puzzle (corners marked) begun on `firstLine`; a warning,
// in its place among the diagnostics, if it is the same as one before it.
// At most kMaxPuzzles records are added.
void AddRecord(DuplicateTable& t, const unsigned char* record, unsigned long firstLine, Voice& v);

// Does the waiting lookup, warning through `v`; nothing when none waits.
void LookUpPending(DuplicateTable& t, Voice& v);

}  // namespace velmo
