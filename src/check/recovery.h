// Recovery after an error. VelmoDB stops at its first error; the check goes
// on as VelmoDB would once the line is mended, so that one mistake gives one
// diagnostic and each further error is one VelmoDB names as the mistakes are
// fixed in turn. Which mend is right (the line dropped, its kind digit
// retyped, a line left out before it, the kind of an earlier line
// mistyped) shows in the lines after it: each mend is tried on the next
// kLookahead puzzle lines and gaps, and the one under which VelmoDB meets the
// fewest further errors and whose puzzles best keep the file's gaps and
// order of kinds is kept; ties go to the mend listed first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check/collection.h"

namespace velmo {

enum class MendKind : unsigned char {
  kDrop,        // the line does not belong: a stray line, or one written twice
  kTake,        // the line is of kind `kind`, which its puzzle lacks
  kCloseFirst,  // a line is missing before it: its puzzle is complete, and this line, of `kind`, begins the next
  kRekind,      // the earlier line of `kind` is of kind `to`, and this line is of `kind`
};

struct Mend {
  MendKind how;
  int kind;
  int to;
  bool placed;  // the line's text fits `kind` and goes into the record
  bool whole;   // ... the whole of it: its kind digit was left out
};

// A puzzle line or a gap read while mends are weighed.
struct Held {
  bool gap;
  bool error;  // a line in error whatever the mend (no kind, or the wrong length), already reported
  int kind;    // -1 for a line of no kind
  unsigned long line;
  std::size_t lead;
  std::size_t length;  // of the text after the digit; of the whole trimmed text for a line in error
  char text[16];       // that text, with 16 readable bytes
};

// A line in error, as the mends read it.
struct ErrorLine {
  unsigned long line;
  std::size_t lead;
  const char* text;  // trimmed
  std::size_t length;
  int kind;      // its kind, -1 for a line of none
  bool fits;     // its text fits its kind
  bool afterGap;
  bool begins;   // it follows a gap, or is of the kind that begins the file's puzzles
  unsigned cornered;  // the kinds collected whose lines draw a corner warning as they are
  bool gapsSeparate;  // the file has so far kept its puzzles apart by gaps
  bool beforeAll;     // no puzzle line came before it
};

constexpr int kLookahead = 32;
// Lines in error whatever the mend tell little of which is right, and a
// source of little else would be weighed for every line.
constexpr int kErrorsHeld = 3;
constexpr int kMends = 16;

struct Recovery {
  bool active;
  int mends;
  Mend mend[kMends];
  std::uint64_t listed[3];  // the mends listed, by how and kinds
  // Each mend's collection, as kinds, and its standing: the errors it
  // leads to and the lines it takes in order, then the gaps where its
  // puzzles end, which count only while no gap falls inside one.
  unsigned char have[kMends];
  unsigned char order[kMends][5];
  int lines[kMends];
  int score[kMends];
  int ends[kMends];
  bool inside[kMends];
  // The order its next puzzle is to keep: the file's, or else the last it stored.
  unsigned char ref[kMends][5];
  bool haveRef[kMends];
  bool carried[kMends];  // its puzzle holds lines collected before the error
  int taken[kMends];     // lines of its puzzle taken since the error
  unsigned char pattern[5];
  bool havePattern;
  unsigned char partial[5];  // the kinds collected before the error, in order
  int partialLines;
  bool gapsSeparate;
  // The line in error: where it is, and its trimmed text, with 16 readable
  // bytes after the digit, for the mend chosen to place.
  unsigned long errorLine;
  std::size_t errorLead;
  std::size_t errorLength;
  int errorKind;
  char errorText[32];
  bool twinAfterWeighed;  // the next puzzle line was looked at for a copy of it
  int held;
  int errors;  // lines in error among those held
  Held heldLines[kLookahead];
};

// Lists the mends of `e`, the line VelmoDB stops at with `c` collected, and
// starts weighing them; `pattern` is the file's order of kinds, or null.
// True where no line to come can change which is best: a mend is to be
// chosen at once.
bool BeginRecovery(Recovery& r, const Collection& c, const ErrorLine& e, const unsigned char* pattern);

// Weighs the mends on the next line; true when a mend is to be chosen: the
// lookahead is full, holds kErrorsHeld lines in error, or every mend has
// come to the same collection.
bool Weigh(Recovery& r, const Held& h);

// The best mend so far; `atEnd` when the source has ended, where a mend
// that leaves no line over counts for more.
Mend ChooseMend(Recovery& r, bool atEnd);

}  // namespace velmo
