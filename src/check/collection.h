// The puzzle being collected, as VelmoDB collects it once the errors
// reported so far are mended as the check mends them.
#pragma once

#include "source/record.h"

namespace velmo {

struct Collection {
  unsigned char linecheck[5];  // 1 where that kind has arrived, as the line tests read it
  unsigned char order[5];      // the kinds in the order they arrived
  unsigned long kindLine[5];   // where each arrived
  unsigned char kindLength[5];  // the length of each one's text
  int lines;
  unsigned long start;         // the line of its first line
  bool damaged;                // a mended line is in it: it was reported, and its text is not all known
  unsigned char record[kRecordSize];
};

inline unsigned Have(const Collection& c) {
  unsigned mask = 0;
  for (int k = 0; k < 5; ++k) mask |= c.linecheck[k] ? 1u << k : 0u;
  return mask;
}

inline unsigned Lacking(const Collection& c) { return ~Have(c) & 0x1Fu; }

}  // namespace velmo
