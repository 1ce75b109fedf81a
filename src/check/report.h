// Diagnostics in the form compilers give and editors and CI read:
// FILE:LINE:COLUMN: SEVERITY: TEXT, or FILE:LINE: SEVERITY: TEXT. On a
// terminal the line follows with a caret under the column, as compilers show it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "os/format.h"

namespace velmo {

enum class Severity { kError, kWarning, kNote };

struct Reporter {
  std::FILE* out;  // null: counted, not written
  bool caret;   // show the source line and a caret under the column
  bool colour;  // ANSI colours, as compilers use them
  unsigned long errors;
  unsigned long warnings;
};

// Where a diagnostic points. `column` 0 gives none, else a byte of the
// line from 1, written as editors count columns; `text`, when not null, is
// the line as read (`length` bytes, no line feed), shown above the caret,
// and `column` is counted in it; `utf8` says the file is UTF-8.
struct Place {
  const char* file;
  unsigned long line;
  std::size_t column;
  const char* text;
  std::size_t length;
  bool utf8;
};

// Lines indented with a tab, of late: a diagnostic on one decided after it
// was read has no text to count its column in, and its column is the kind
// digit's or later, after ASCII.
struct Indents {
  static constexpr unsigned kRoom = 64;
  struct Indent {
    unsigned long line;
    std::size_t bytes;   // blanks before the text
    std::size_t column;  // the column of the text's first byte
  } indent[kRoom];
  unsigned next;
};

VELMO_PRINTF(4, 0) void ReportList(Reporter& r, const Place& at, Severity severity, const char* format,
                                              std::va_list args);

// One source's diagnostics: its name, the line being read, and the first
// error, where VelmoDB stops. `before`, when set, runs ahead of every
// diagnostic, so that one a part holds back comes out in its place.
struct Voice {
  const char* file;
  Reporter* reporter;
  unsigned long line;
  const char* shown;  // the line as read, for the caret
  std::size_t shownLength;
  unsigned long firstError;
  void (*before)(void* context);
  void* context;
  bool utf8;          // the file is UTF-8, as far as it is read
  Indents* indents;   // null for none
  // Whether the whole file saves as Windows-1252 with every line VelmoDB
  // takes still taken; null where that cannot be known.
  bool (*savesAs1252)(void* context);
};

// What a voice was reading, kept while it speaks of a line read earlier.
struct Reading {
  unsigned long line;
  const char* shown;
  std::size_t shownLength;
};

// Turns `v` to `line`, as it was read (`length` bytes at `shown`, null for
// no caret), and gives what it was reading, for TurnBack.
inline Reading TurnTo(Voice& v, unsigned long line, const char* shown, std::size_t length) {
  const Reading was{v.line, v.shown, v.shownLength};
  v.line = line;
  v.shown = shown;
  v.shownLength = length;
  return was;
}

inline void TurnBack(Voice& v, const Reading& was) { TurnTo(v, was.line, was.shown, was.shownLength); }

// About the line being read; `column` 0 for none.
VELMO_PRINTF(4, 5) void Say(Voice& v, Severity severity, std::size_t column, const char* format, ...);

// About another line, or one read earlier and decided on only now.
VELMO_PRINTF(5, 6) void SayAt(Voice& v, unsigned long line, std::size_t column, Severity severity,
                              const char* format, ...);

// "kind 3", "kinds 3 and 5", "kinds 2, 3 and 5": the kinds set in `mask`,
// bit 0 for kind 1. `out` holds 32 bytes.
const char* KindsText(unsigned mask, char* out);

}  // namespace velmo
