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
  unsigned char record[kRecordSize];
};

inline unsigned Lacking(const Collection& c) { return Lacking(c.kinds); }

}  // namespace velmo
