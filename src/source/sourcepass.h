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

// One read of the pass: the next line, exactly as the pass counts lines. The
// buffer (kBufferSize bytes) holds it as read, before trimming.
LineRead ReadSourceLine(TextReader& in, char* buffer, unsigned long& line, std::size_t& taken);

PassResult SourcePass(TextReader& in, Collector& c);

}  // namespace velmo
