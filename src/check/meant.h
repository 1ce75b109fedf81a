// A line in error whose text proves what its author meant, because mending
// it as so meant gives lines that VelmoDB's line tests take:
//   - two lines written as one: a line too long for its kind whose rest
//     begins with a kind digit and fits that kind, blanks between them or
//     none, or a row followed by a comment;
//   - a kind digit typed as another character: one that looks like it (a
//     full-width digit, a letter l or I for row 1's 1), or the digit's key
//     with shift held, or on a French keyboard;
//   - bytes before the kind digit: a list's number or bullet, a page or
//     line break, a control byte, a no-break space;
//   - a line as a spreadsheet or a web page exports it: in quotes, a
//     separator after its digit, a tab between each two cells, or HTML
//     entities for its characters.
#pragma once

#include <cstddef>

#include "check/report.h"
#include "source/collecting.h"

namespace velmo {

enum class Proof : unsigned char { kNone, kJoined, kLookAlike, kBefore, kQuoted, kSeparated, kTabbed, kEscaped };

// What was typed for a look-alike's digit.
enum class Typed : unsigned char { kNone, kLookAlike, kFullWidth, kShifted, kFrench };

// Lines joined into one, at most.
constexpr int kJoinedMost = 5;

struct Meant {
  Proof proof;
  int kind;        // the line's kind: for a look-alike, the kind of the digit it stands for
  // joined: where the second line begins; else where the text after the
  // digit begins: bytes [0, at) are typed for the digit, or [0, at - 1) before it
  std::size_t at;
  int then;        // joined: the second line's kind, -1 for a comment; separated: the separator
  // joined: bit i - 1 set where a carriage return that reading drops stood before line i
  unsigned char afterReturn;
  Typed how = Typed::kNone;
  // joined: the lines in all, and each one's kind (-1 for a comment, the
  // last) and where it begins
  int parts = 0;
  signed char kinds[kJoinedMost] = {};
  unsigned char starts[kJoinedMost] = {};
};

// The length of the text after the digit of joined line `i` of `m`, the
// breaks before the next left out.
std::size_t PartLength(const Meant& m, int i, const char* text, std::size_t length);

constexpr Meant kNothingMeant{Proof::kNone, -1, 0, -1, 0};

// What a line's text proves is found in its first 96 bytes: the lines
// joined in it, and a look-alike's whole line. The byte after the 96th
// tells a comment's second slash.
constexpr std::size_t kMeantWithin = 96;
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
