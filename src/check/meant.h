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

// What a line's text proves is found in its first 32 bytes: where the
// second of two joined lines begins, and a look-alike's whole line. The
// byte after the 32nd tells a comment's second slash.
constexpr std::size_t kMeantWithin = 32;
constexpr std::size_t kMeantRead = kMeantWithin + 1;

// The trimmed line, of `kind` (-1 for none), `length` characters at `text`,
// tested with the kinds of `c` before it, or, with `c` null, with none. It
// reads no more than the first kMeantRead of them, so that a line kept as
// that many says the same as the line read.
Meant LineMeant(const Collecting* c, int kind, const char* text, std::size_t length);

// The error of such a line, after `lead` blanks, with the caret where the
// mend is to be made.
void SayMeant(Voice& v, std::size_t lead, const char* text, std::size_t length, const Meant& m);

}  // namespace velmo
