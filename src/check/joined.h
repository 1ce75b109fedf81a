// Two puzzle lines written as one: a line too long for its kind whose rest
// begins with a kind digit and fits that kind, where breaking the line
// there gives two lines that VelmoDB's line tests take in turn.
#pragma once

#include <cstddef>

#include "check/report.h"
#include "source/collecting.h"

namespace velmo {

struct Joined {
  int kind;        // the rest's kind, -1 where the line is not two joined
  std::size_t at;  // where the rest begins in the trimmed text
};

// The trimmed line of `kind`, `length` characters at `text` (32 readable,
// or all of them), as two lines, blanks between them or none: tested with
// the kinds of `c` before it, or, with `c` null, with none.
Joined JoinedLines(const Collecting* c, int kind, const char* text, std::size_t length);

// The error of such a line, after `lead` blanks, with the caret where the
// second line begins.
void SayJoined(Voice& v, std::size_t lead, int kind, std::size_t length, const Joined& j);

}  // namespace velmo
