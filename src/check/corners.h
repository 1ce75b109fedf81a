// Corner warnings held until their line's puzzle is stored: which kind a
// line is may change once an error before it is mended, and a row whose
// kind digit was mistyped as 1 or 4 draws none.
#pragma once

#include <cstddef>

#include "check/collection.h"
#include "check/report.h"
#include "source/textreader.h"

namespace velmo {

struct Corner {
  unsigned long line;
  std::size_t column;
  unsigned char cell;
  std::size_t length;
  char shown[kBufferSize];  // the line as read, for the caret
};

struct HeldCorners {
  static constexpr int kHeld = 8;
  int count;
  Corner corner[kHeld];  // in the order of their lines
};

// Holds the warning for the line `v` is reading; the oldest is said when
// the room is full.
void HoldCorner(HeldCorners& h, Voice& v, std::size_t column, unsigned char cell);

// Says, in their order, the warnings of the lines before `before`.
void SayCorners(HeldCorners& h, Voice& v, unsigned long before);

// Forgets the warning of `line`, a line mended to another kind.
void DropCorner(HeldCorners& h, unsigned long line);

// The kinds of `c` whose lines hold a warning.
unsigned CorneredKinds(const HeldCorners& h, const Collection& c);

}  // namespace velmo
