// One line of phrase input, `CATEGORY | PHRASE`, as the five lines of a
// puzzle, or what is wrong with it.
#pragma once

#include <cstddef>

#include "layout/board.h"

namespace velmo {

// Longer lines are refused before they reach ReadPhrase (comments aside).
constexpr std::size_t kPhraseLineMax = 4096;
constexpr std::size_t kMessageMax = 256;
// The phrase with its words one blank apart, when it fits the board.
constexpr std::size_t kPhraseTextMax = kBoardRows * (kCells + 1);

enum class PhraseVerdict {
  kSkip,    // a blank or comment line
  kPuzzle,  // `board` and `category` are set
  kError,   // `message` says why
};

struct LaidOut {
  char board[kBoardRows][kCells];
  char category[kCategoryMax];
  std::size_t categoryLength;
  char phrase[kPhraseTextMax];  // Windows-1252, as typed
  std::size_t phraseLength;
  char message[kMessageMax];
  // Scratch for the phrase's cells, in Windows-1252, a byte per character.
  unsigned char cells[kPhraseLineMax];
};

// `line` holds `length` bytes of UTF-8 without its line end.
PhraseVerdict ReadPhrase(const unsigned char* line, std::size_t length, LaidOut& out);

}  // namespace velmo
