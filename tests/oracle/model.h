// A generated source: clean puzzles whose every line knows the puzzle it
// was written in, and the mistakes made on them, each of which can be
// undone on its own, as an author fixes one after another.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oracle {

// A line as the author meant it: its text, the written puzzle it belongs to
// (-1 for a blank or comment line) and its kind index (-1 for none).
struct Written {
  std::string text;
  int puzzle;
  int kind;
};

// A line a mistake puts in the file: its bytes, the written line it comes
// from (-1 for none) and what ends it ("\n", or "" for a last line without
// its line feed).
struct Put {
  std::string text;
  long origin;
  std::string end = "\n";
};

enum class Whole { kNone, kUtf16Le, kUtf16Be, kUtf16LeMark, kUtf16BeMark };

// A mistake the file alone shows, so that a fix can undo it byte for byte:
// bytes put before a kind digit, lines joined, a line split, a whole line
// put in.
enum class Undo { kNone, kBefore, kJoined, kSplit, kInserted };
constexpr int kUndoKinds = 5;

// One mistake: the written lines [at, at + count) replaced by `lines`, or,
// for a `whole` mistake, the file's bytes recoded once they are put together.
struct Edit {
  std::size_t at;
  std::size_t count;
  std::vector<Put> lines;
  Whole whole = Whole::kNone;
  int allowed = 1;  // diagnostics this mistake calls for at most
  bool regroups = false;  // it adds, removes or moves whole puzzle lines
  Undo undo = Undo::kNone;
};

struct Source {
  std::vector<Written> lines;
  std::vector<Edit> edits;  // ranges in the order of their lines, apart
  int puzzles = 0;
  bool oneOrder = false;
  bool gapsBetween = false;  // blank or comment lines between every two puzzles
};

// A line of a built file is written line i (id i) or line k of edit e's
// replacement (id -1 - (e * kPerEdit + k)).
constexpr long kPerEdit = 1000;
inline long EditLineId(std::size_t e, std::size_t k) { return -1 - static_cast<long>(e) * kPerEdit - static_cast<long>(k); }

struct Built {
  std::string bytes;
  std::vector<long> id;                // of each line, from line 1
  std::vector<unsigned long> editLine;  // the first line of each active edit, 0 for one undone
};

// The source with the edits still `active`.
Built Build(const Source& s, const std::vector<bool>& active);

// Where line `line` (1-based) of `from` stands in `to`: the same line, or,
// for a line of an edit one of them lacks, the line it comes from or the
// first line of the edit; 0 where `to` has none.
unsigned long MapLine(const Source& s, const Built& from, unsigned long line, const Built& to);

}  // namespace oracle
