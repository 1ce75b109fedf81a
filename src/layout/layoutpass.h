// VelmoLayout's pass over one input: phrases in, puzzle source out, every
// refused line reported in the GNU form.
#pragma once

#include <cstddef>
#include <cstdio>

#include "layout/phrase.h"

namespace velmo {

// Each laid-out puzzle follows a comment line naming its phrase line:
// kPhraseNote, the input's name, ':', the line number, ": ", the phrase.
// The page finds a board's phrase line by it.
constexpr char kPhraseNote[] = "// ";

// An input's lines as the pass takes them.
struct PhraseLines {
  static constexpr std::size_t kBlock = 1 << 15;
  std::FILE* file;
  std::size_t pos;
  std::size_t len;
  bool failed;
  unsigned char block[kBlock];
};

// What a pass needs besides the stack, allocated once for all inputs. It
// is read before it is used: zeroing it would cost a small input more than
// its own work.
struct LayoutSpace {
  // The first line may start with a byte order mark, which is no part of
  // its text and does not count toward the limit.
  static constexpr std::size_t kMark = 3;
  // The input's name as its puzzles' comment lines give it, escaped.
  static constexpr std::size_t kNameRoom = 123;
  char name[kNameRoom];
  std::size_t nameLength;
  PhraseLines lines;
  LaidOut laid;
  unsigned char line[kPhraseLineMax + kMark + 1];
};

struct LayoutRun {
  unsigned long puzzles;  // laid out so far, over every input
  bool refused;           // some line was refused
  bool full;              // the puzzle limit was reached: read nothing more
};

enum class InputEnd {
  kRead,         // the whole input, or up to the puzzle limit
  kReadFailed,   // errno says why
  kWriteFailed,  // the puzzle source could not be written
};

// Reads `in` to its end; `name` is how diagnostics and comments name it.
InputEnd LayOutInput(std::FILE* in, const char* name, LayoutSpace& space, LayoutRun& run, std::FILE* out,
                     std::FILE* diagnostics);

}  // namespace velmo
