// The puzzle being collected, as VelmoDB collects it once the errors
// reported so far are mended as the check mends them.
#pragma once

#include "source/collecting.h"
#include "source/record.h"

namespace velmo {

struct Collection {
  Collecting kinds;
  unsigned char kindLength[5];  // the length of each one's text
  unsigned long start;         // the line of its first line
  bool damaged;                // a mended line is in it: it was reported, and its text is not all known
  unsigned char gapped;        // the kinds whose line came after a gap, another line of it before
  unsigned char record[kRecordSize];
};

inline unsigned Lacking(const Collection& c) { return Lacking(c.kinds); }

// The kinds of `c` from its line of `kind` on.
inline unsigned From(const Collecting& c, int kind) {
  unsigned from = 0;
  for (int k = 0; k < kLineKinds; ++k) from |= Has(c, k) && c.line[k] >= c.line[kind] ? 1u << k : 0u;
  return from;
}

}  // namespace velmo
