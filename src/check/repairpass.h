// The file read as VelmoDB reads it, a least-cost repair searched at each
// line where VelmoDB stops, and the reading carried on from the first of
// them: what --fix makes, and what the diagnostic of that line offers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "check/fix.h"
#include "check/repair.h"
#include "source/textreader.h"

namespace velmo {

// The repairs of one line where VelmoDB stops.
struct Repaired {
  unsigned long line;
  int fixes;            // 0 where no repair's edits could be written
  Fix fix[kTies];
  char note[512];       // where repairs tie and store other puzzles: "either ... or ..."; else empty
  bool offered;         // a diagnostic has offered them
  bool said;            // an error is said on the line, with or without them
  bool atEnd;           // the repair of a puzzle the file ends inside, which the check warns of
  unsigned long changes;  // the line that completed a puzzle VelmoDB stored, which the repair joins with this one; 0 for none
};

struct RepairLine {
  char text[kBufferSize];
  std::size_t length;
  std::uint64_t start;
  std::uint64_t rawEnd;
  std::uint64_t next;
  bool crlf;
  bool editable;
  unsigned char returns;
  unsigned char returnAt[View::kReturns];
};

struct RepairSpace {
  TextReader reader;
  static constexpr int kRing = 64;
  RepairLine ring[kRing];
  std::uint64_t lone[View::kReturns + 1];  // lone carriage returns of the line being read, text offsets
  int lones;
  Window window, repaired;
  Made made;
};

// Hears each line's repairs; false to stop the pass.
using OnRepaired = bool (*)(void* context, const Repaired& r);

// Reads `in` from its start; false where it could not be read.
bool RepairPass(std::FILE* in, RepairSpace& space, OnRepaired on, void* context);

// The repairs of a file, kept for the diagnostics of their lines, which
// the check says in the order of their lines. Filled once, when the first
// error is said: a clean file is never searched.
struct RepairTable {
  static constexpr int kRoom = 1024;
  bool built;
  int count;
  int next;  // the first not yet asked for
  Repaired entry[kRoom];
};

void StartRepairs(RepairTable& t);

// Fills the table from `in`, whose place it keeps.
void BuildRepairs(RepairTable& t, RepairSpace& space, std::FILE* in);

// The repairs of `line` not yet offered; null for none.
Repaired* RepairsOf(RepairTable& t, unsigned long line);

}  // namespace velmo
