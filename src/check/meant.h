// A line in error whose text proves what its author meant, because mending
// it as so meant gives lines that VelmoDB's line tests take:
//   - two lines written as one: a line too long for its kind whose rest
//     begins with a kind digit and fits that kind, blanks between them or
//     none, or a row followed by a comment;
//   - a kind digit typed as a character that looks like one: a full-width
//     digit, a letter l or I for row 1's 1, or a no-break space before the
//     digit.
#pragma once

#include <cstddef>

#include "check/report.h"
#include "source/collecting.h"

namespace velmo {

enum class Proof : unsigned char { kNone, kJoined, kLookAlike };

struct Meant {
  Proof proof;
  int kind;        // the line's kind: for a look-alike, the kind of the digit it stands for
  std::size_t at;  // joined: where the second line begins; a look-alike: where the text after the digit begins
  int then;        // joined: the second line's kind, -1 for a comment
  bool afterReturn;  // joined: a carriage return that reading drops stood between them
};

constexpr Meant kNothingMeant{Proof::kNone, -1, 0, -1, false};

// The trimmed line, of `kind` (-1 for none), `length` characters at `text`
// (32 readable, or all of them), tested with the kinds of `c` before it,
// or, with `c` null, with none.
Meant LineMeant(const Collecting* c, int kind, const char* text, std::size_t length);

// The error of such a line, after `lead` blanks, with the caret where the
// mend is to be made.
void SayMeant(Voice& v, std::size_t lead, const char* text, std::size_t length, const Meant& m);

}  // namespace velmo
