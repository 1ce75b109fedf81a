// The source pass: every line read, trimmed and tested, every accepted
// puzzle line collected, until the end of the source or the first fault.
#pragma once

#include "source/puzzle.h"
#include "source/textreader.h"

namespace velmo {

enum class PassEnd {
  kEndOfSource,
  kInvalidNumber,
  kInvalidLength,
  kDuplicate,
  kTooMany,      // a puzzle completed after the database was full
  kReadFailed,   // the source could not be read
  kWriteFailed,  // the work file could not be written
};

struct PassResult {
  PassEnd end;
  unsigned long line;  // lines read, comment and blank lines and every piece of a long line
};

enum class LineRead {
  kLine,    // a line was read into the buffer and counted
  kEnd,     // the source has ended; `taken` characters of an unterminated last line were not counted
  kFailed,  // the source could not be read
};

// A line as the pass reads it.
struct SourceLine {
  const char* text;      // as read: `taken` characters, its line feed included
  std::size_t taken;
  std::size_t length;    // characters before the first NUL, which ends the text
  std::size_t lead;      // blanks before the trimmed text
  std::size_t trimmed;   // characters of the trimmed text, at text + lead
};

// One read of the pass: the next line, exactly as the pass counts lines;
// `buffer` (kBufferSize bytes) holds it where it is not a view of the
// reader's block. At the end, `taken` characters of an unterminated last
// line were read but not counted.
LineRead ReadSourceLine(TextReader& in, char* buffer, unsigned long& line, SourceLine& out);

PassResult SourcePass(TextReader& in, Collector& c);

}  // namespace velmo
