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

PassResult SourcePass(TextReader& in, Collector& c);

}  // namespace velmo
