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
#include "check/meant.h"

namespace velmo {

enum class MendKind : unsigned char {
  kDrop,        // the line does not belong: a stray line, or one written twice
  kTake,        // the line is of kind `kind`, which its puzzle lacks
  kCloseFirst,  // a line is missing before it: its puzzle is complete, and this line, of `kind`, begins the next
  kRekind,      // the earlier line of `kind` is of kind `to`, and this line is of `kind`
  kSplit,       // the line is two joined: of `kind`, then of `then`
  kNest,        // the line, of `kind`, begins a puzzle written inside the one collected, which goes on once it is complete
  kDropFirst,   // the earlier line of `kind` does not belong, and this line is of `kind`
  kSwap,        // as kRekind, the earlier line swapped with the next line of kind `to`, which is of `kind`
  kCloseAtGap,  // lines are missing before a gap: its puzzle ends there, and its lines after it begin the next
};

// A mend: the mistake it supposes, which the weighing reads, and what it
// does to the puzzle being collected, which ApplyMend does in this order.
struct Mend {
  MendKind how;
  int endsBefore;  // the puzzle collected is stored as it stood at the gap before its line of this kind; -1 for none
  bool closes;     // the puzzle collected is stored as it is, its lines missing
  bool nests;      // ... or set aside until the puzzle the line begins is complete
  bool dropsFirst;  // its line of `kind` is taken out
  int to;          // its line of `kind` is read as kind `to`; -1 for none
  int kind;        // the line in error is taken as this kind; -1 where it is dropped
  bool asWritten;  // ... the kind its digit says
  bool placed;     // the line's text fits `kind` and goes into the record
  unsigned char textAt;  // ... from here: 1 after its digit, 0 where its digit was left out, past a look-alike of it
  bool swaps;      // the next line of kind `to` is of `kind`: the earlier line's place
  int thens;       // the rest of the line is taken after it as lines of these kinds
  signed char then[kJoinedMost - 1];
};

// A mend made on a puzzle being collected, VelmoCheck's or a candidate's
// while the mends are weighed: `P` says what each step is to it.
template <class P>
void ApplyMend(P& p, const Mend& m) {
  if (m.endsBefore >= 0) CloseAtGap(p, m.endsBefore);
  if (m.closes) CloseCollected(p);
  if (m.nests) SetAside(p);
  if (m.dropsFirst) DropEarlier(p, m.kind);
  if (m.to >= 0) RekindCollected(p, m.kind, m.to);
  if (m.swaps) PendSwap(p, m);
  TakeMended(p, m);
  for (int i = 0; i < m.thens; ++i) TakeRest(p, m, i);
}

// A puzzle line or a gap read while mends are weighed.
struct Held {
  bool gap;
  bool error;  // a line in error whatever the mend (no kind, or the wrong length), already reported
  int kind;    // -1 for a line of no kind
  int stands;  // for a line in error, the kind it stands for where its puzzle lacks that; -1 for none
  int thens;   // ... and for lines joined, the kinds of those after the first
  signed char then[kJoinedMost - 1];
  unsigned char afterReturn;  // ... joined where reading dropped carriage returns, as Meant has it
  unsigned long line;
  std::size_t lead;
  std::size_t length;  // of the text after the digit; of the whole trimmed text for a line in error
  char text[kMeantRead];  // that text: 16 readable bytes of a puzzle line's, and a line in error's as LineMeant reads it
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
  bool gapsSeparate;  // the file has so far kept its puzzles apart by gaps, or had none between puzzle lines
  bool beforeAll;     // no puzzle line came before it
  bool firstAlone;    // the earlier line of its kind is the file's first puzzle line, a gap after it alone
  Meant meant;        // what its text proves its author meant, as its puzzle stands
  bool orderKept;     // every puzzle so far came in one order of kinds, two or more of them
};

constexpr int kLookahead = 32;
// Lines in error whatever the mend tell little of which is right, and a
// source of little else would be weighed for every line.
constexpr int kErrorsHeld = 3;
constexpr int kMends = 24;

// A mend being weighed: its collection, as VelmoDB would collect under it,
// and its standing: the errors it leads to and the lines it takes in order,
// then the gaps where its puzzles end, which count only while no gap falls
// inside one.
struct Candidate {
  Mend mend;
  Collecting kinds;
  int score;
  int ends;
  bool inside;
  bool gapSeen;    // a gap came after the error
  int atGap;       // what a puzzle ended at the first gives back: lines its mend left out were one mistake
  bool gapsCount;  // the file's gaps keep its puzzles apart, as this mend reads the lines before the error
  unsigned char ref[5];  // the order its next puzzle is to keep where the file has none: the last it stored
  bool haveRef;
  bool carried;  // its puzzle holds lines collected before the error
  int taken;     // lines of its puzzle taken since the error
  int swapTo;    // a line of this kind to come is of kind `swapAs`; -1 for none
  int swapAs;
  bool nested;   // the puzzle collected before the error is set aside, as `outer`
  bool resumed;  // ... and goes on, after the puzzle written inside it
  Collecting outer;
};

struct Recovery {
  bool active;
  int mends;
  Candidate candidate[kMends];
  std::uint64_t listed[6];  // the mends listed, by how and kinds
  unsigned char pattern[5];  // the file's order of kinds
  bool havePattern;
  Collecting partial;  // the kinds collected before the error
  bool gapsSeparate;
  // The line in error: where it is, and its trimmed text, with 16 readable
  // bytes after the digit, for the mend chosen to place.
  unsigned long errorLine;
  std::size_t errorLead;
  std::size_t errorLength;
  int errorKind;
  char errorText[kMeantRead + 16];
  Meant meant;  // what its text proves, for a mend that splits it
  bool twinAfterWeighed;  // the next puzzle line was looked at for a copy of it
  bool nearAfterWeighed;  // ... for a line of its kind, where its length is near that kind's
  // Lines of one kind in a row, then of the next, as an editor's sort
  // leaves them: watched from the line in error, the second of its kind in
  // a row, while the lines after keep so.
  struct Sort {
    bool watched;
    bool sorted;  // they do: one mistake, whose lines VelmoCheck leaves
    int kind;     // the kind of the run read last, and its lines
    int run;
    int kinds;
    int first;    // the lines of the first run
  } sort;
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
// come to the same collection, or the lines are sorted.
bool Weigh(Recovery& r, const Held& h);

// The best mend so far; `atEnd` when the source has ended, where a mend
// that leaves no line over counts for more.
Mend ChooseMend(Recovery& r, bool atEnd);

}  // namespace velmo
