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
  std::FILE* out;
  bool caret;   // show the source line and a caret under the column
  bool colour;  // ANSI colours, as compilers use them
  unsigned long errors;
  unsigned long warnings;
};

// Where a diagnostic points. `column` 0 gives none; `text`, when not null,
// is the line as read (`length` bytes, no line feed), shown above the caret.
struct Place {
  const char* file;
  unsigned long line;
  std::size_t column;
  const char* text;
  std::size_t length;
};

// A file's name as diagnostics give it: its control bytes as \xHH, so
// that a name holding a line feed cannot split a diagnostic in two.
// Backslashes stay, as Windows paths hold them.
void PrintFileName(std::FILE* out, const char* name);

VELMO_PRINTF(4, 0) void ReportList(Reporter& r, const Place& at, Severity severity, const char* format,
                                              std::va_list args);

}  // namespace velmo
