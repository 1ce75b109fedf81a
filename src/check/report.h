// Diagnostics in the form compilers give and editors and CI read:
// FILE:LINE:COLUMN: SEVERITY: TEXT, or FILE:LINE: SEVERITY: TEXT. On a
// terminal the line follows with a caret under the column, as compilers show it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "check/fix.h"
#include "os/format.h"

namespace velmo {

enum class Severity { kError, kWarning, kNote };

// How diagnostics are written: as compilers write them, as JSON Lines (one
// object a diagnostic), or as one SARIF 2.1.0 log.
enum class Form : unsigned char { kText, kJson, kSarif };

struct Reporter {
  std::FILE* out;  // null: counted, not written
  bool caret;   // show the source line and a caret under the column
  bool colour;  // ANSI colours, as compilers use them
  unsigned long errors;
  unsigned long warnings;
  Form form = Form::kText;
  // Hears every fix offered, written or not (null for none).
  void (*onFix)(void* context, const Fix& fix) = nullptr;
  void* fixContext = nullptr;
  // Whether a machine-applicable fix is one the whole file refuses, which
  // is then offered as maybe-incorrect (null: none is).
  bool (*refused)(void* context, const Fix& fix) = nullptr;
  void* refusedContext = nullptr;
  bool open = false;  // a JSON object or SARIF result is written up to its notes, which a note adds to
  unsigned long results = 0;  // SARIF results written; in JSON, the open object's notes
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
  const Fix* fix = nullptr;  // the fixes it offers, null for none
  int fixes = 1;             // ... how many at `fix`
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

// Ends what a form leaves open: a JSON object's notes, after the last
// diagnostic. StartLog and EndLog put a SARIF log around all the files'.
void EndReport(Reporter& r);
void StartLog(Reporter& r);
void EndLog(Reporter& r);

struct Repaired;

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
  // Where `shown` starts in the file, for fixes (kNoOffset where unknown),
  // and where in it a carriage return was first dropped: bytes after that
  // one stand a byte further on in the file.
  std::uint64_t offset = kNoOffset;
  std::size_t returnAt = kNoReturn;
  // The line end of the last line whose carriage returns all end it, for a
  // fix that puts one in: a file keeps one.
  const char* ending = "\n";
  // The repairs the search found for an error's line, where it offers none
  // of its own: their fixes, and "either ... or ..." where they tie.
  Repaired* (*repairsOf)(void* context, unsigned long line) = nullptr;
  void* repairContext = nullptr;
};

// What a voice was reading, kept while it speaks of a line read earlier.
struct Reading {
  unsigned long line;
  const char* shown;
  std::size_t shownLength;
  std::uint64_t offset;
  std::size_t returnAt;
};

// Turns `v` to `line`, as it was read (`length` bytes at `shown`, null for
// no caret, at `offset` in the file), and gives what it was reading, for TurnBack.
inline Reading TurnTo(Voice& v, unsigned long line, const char* shown, std::size_t length,
                      std::uint64_t offset = kNoOffset, std::size_t returnAt = kNoReturn) {
  const Reading was{v.line, v.shown, v.shownLength, v.offset, v.returnAt};
  v.line = line;
  v.shown = shown;
  v.shownLength = length;
  v.offset = offset;
  v.returnAt = returnAt;
  return was;
}

inline void TurnBack(Voice& v, const Reading& was) {
  TurnTo(v, was.line, was.shown, was.shownLength, was.offset, was.returnAt);
}

// About the line being read; `column` 0 for none.
VELMO_PRINTF(4, 5) void Say(Voice& v, Severity severity, std::size_t column, const char* format, ...);

// The same with the fix it offers; one of no edits is none.
VELMO_PRINTF(5, 6) void SayFixed(Voice& v, const Fix& fix, Severity severity, std::size_t column,
                                 const char* format, ...);

// A machine-applicable fix of the line being read: its bytes [from, to)
// replaced by `text`; none where their place in the file is not known.
Fix LineFix(const Voice& v, std::size_t from, std::size_t to, const char* text);
// ... its carriage return, dropped where it joined two lines, replaced by `text`.
Fix ReturnFix(const Voice& v, const char* text);

// About another line, or one read earlier and decided on only now.
VELMO_PRINTF(5, 6) void SayAt(Voice& v, unsigned long line, std::size_t column, Severity severity,
                              const char* format, ...);

// "kind 3", "kinds 3 and 5", "kinds 2, 3 and 5": the kinds set in `mask`,
// bit 0 for kind 1. `out` holds 32 bytes.
const char* KindsText(unsigned mask, char* out);

}  // namespace velmo
