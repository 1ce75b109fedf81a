// The pairing analysis: fed the puzzle lines VelmoDB takes (as mended) and
// the gaps (blank and comment lines) between them, it knows which lines
// each stored puzzle is made of, and says where the file itself proves
// that VelmoDB paired lines of two written puzzles.
//
// Its proofs, weighed at the end, and only when lines are left over there,
// since a source VelmoDB stores to its last line may have its gaps anywhere:
//   - gaps: every block (the lines between two gaps) holds one line of each
//     kind, but for a few that hold one line less or one more; the first
//     of those entered in step is where the pairing went wrong, and each
//     one entered in step again after it;
//   - order: the stored puzzles come in a rotation of the file's order of
//     kinds from one puzzle to the incomplete one at the end.
// Where neither tells, the warning on the incomplete puzzle says that a
// line may be missing from an earlier one.
#pragma once

#include <cstdint>

#include "check/collection.h"
#include "check/report.h"

namespace velmo {

struct Block {
  unsigned long start;
  unsigned long end;         // its last line
  unsigned char count[5];    // its lines of each kind
  int lines;
  bool inStep;               // VelmoDB had no line of a puzzle collected as it began
  int carried;               // the lines it had collected
  unsigned long repeat;      // its first line of a kind it already held
  unsigned long completes;   // the line that completes the stored puzzle begun at `start`
  unsigned long backInStep;  // the first block after it entered in step, for a block that put VelmoDB out of step
  bool mendedBack;           // ... entered so by a mend that put lines left out into the puzzle before it
  int firstKind;             // the kind of its first line
};

// Stored puzzles whose kinds come in one rotation of the file's order.
struct Rotation {
  bool active;
  int by;
  unsigned long start;  // the first puzzle so stored
  unsigned long taken;  // its line of the kind that begins the file's puzzles
  unsigned char order[5];
  bool confirmed;  // the puzzles stored before it kept the file's order twice or more
  unsigned long kept;  // puzzles stored in its order
};

struct Pairing {
  bool seenLine;
  bool gap;  // a gap since the last puzzle line
  Block block;
  unsigned long normal;       // closed blocks of one line of each kind
  unsigned long normalInStep;  // ... that VelmoDB entered in step
  int normalCarried;          // the lines VelmoDB had collected as each began, where that was the same for all; -1 where not
  int normalFirst;            // the kind each begins with, where that was the same for all; -1 where not
  unsigned long closed;       // closed blocks
  Block first;                // the first closed
  unsigned long outOfStep;    // blocks entered out of step
  bool irregular;             // a block neither normal nor one line off
  bool gapInside;             // ... nor whole puzzles: a gap stood inside a puzzle
  bool gapped;                // a gap came between puzzle lines
  static constexpr int kDeviationsMax = 64;
  Block deviations[kDeviationsMax];  // blocks one line off, as closed
  int deviationCount;
  bool tooMany;
  int awaiting;  // the deviation whose stored puzzle is still being collected, -1 for none
  unsigned char pattern[5];  // the file's order of kinds: the last stored puzzle's outside a rotation
  unsigned long kept;        // puzzles stored in a row in that order
  bool havePattern;
  bool orderChanged;
  int firstKind;  // the kind of the file's first puzzle line, -1 for none yet
  bool restored;  // a mend has just put lines left out into the puzzle collected
  Rotation rotation;
  unsigned long stored;
};

void StartPairing(Pairing& p);

void PairGap(Pairing& p);

// A line VelmoDB takes as kind `kind`, with `collected` lines of its puzzle before it.
void PairLine(Pairing& p, int kind, unsigned long line, int collected);

// The earlier line of `from` taken as kind `to`, by a mend.
void PairRekind(Pairing& p, int from, int to, unsigned long line);

// The earlier line of `kind`, on `line`, taken out by a mend.
void PairDrop(Pairing& p, int kind, unsigned long line);

// Lines of the kinds in `restored` mended into the puzzle being collected.
void PairRestore(Pairing& p, unsigned restored);

// Lines whose puzzles are not known were left out (an editor sorted them):
// nothing read before them proves how VelmoDB pairs.
void PairUnknown(Pairing& p);

// The block being read entered in step, by a mend that ended the puzzle
// collected before it.
void PairRestart(Pairing& p);

// The puzzle collected is complete and stored; `last` its last line.
void PairStored(Pairing& p, const Collection& c, unsigned long last);

// Whether every block of lines between gaps so far held one line of each
// kind and began where VelmoDB had no line of a puzzle collected.
bool GapsKeepPuzzlesApart(const Pairing& p);

// The kind that begins the file's puzzles, -1 while not known.
int Anchor(const Pairing& p);

// What the end of the source proves, said through `v`; `left` holds the lines left over.
// `why`, where not null, says why the puzzle left over lacks what it does,
// in place of what the order or the gaps tell; true where it was said.
bool EndPairing(Pairing& p, const Collection& left, Voice& v, const char* why = nullptr);

}  // namespace velmo
