// Diagnostics held back, each with its line as read for the caret, so that
// they come in the order of their lines and only once they are known.
//   - Corner warnings, until their line's puzzle is stored: which kind a
//     line is may change once an error before it is mended, and a row whose
//     kind digit was mistyped as 1 or 4 draws none.
//   - Lines in error read while the mends of an earlier error are weighed,
//     until the lines before them are taken and their errors said.
#pragma once

#include <cstddef>

#include "check/collection.h"
#include "check/meant.h"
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

struct HeldErrors {
  static constexpr int kRoom = 4;
  struct Line {
    unsigned long line;
    std::size_t lead;
    std::size_t trimmed;  // its trimmed text's length
    int kind;             // -1 for none
    char first;           // its trimmed text's first character
    std::size_t length;
    char shown[kBufferSize];
    std::uint64_t offset;  // where the line starts in the file, and its first carriage return dropped
    std::size_t returnAt;
  };
  int first;
  int count;
  Line line[kRoom];
};

// The error of a line of no kind (`kind` -1) or of the wrong length, whose
// trimmed text is `length` characters at `text`, after `lead` blanks;
// `linecheck` the kinds its puzzle holds, null where they are not known; `j`
// what its text proves its author meant.
void SayLineInError(Voice& v, std::size_t lead, const char* text, std::size_t length, int kind,
                    const unsigned char* linecheck, const Meant& m);

// Holds that error for the line `v` is reading; the oldest is said when
// the room is full.
void HoldError(HeldErrors& h, Voice& v, std::size_t lead, const char* text, std::size_t length, int kind);

// Says the held error of `line`, where it is the first held.
void SayHeldError(HeldErrors& h, Voice& v, unsigned long line, const unsigned char* linecheck, const Meant& m);

}  // namespace velmo
