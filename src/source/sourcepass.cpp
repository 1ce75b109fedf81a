#include "source/sourcepass.h"

#include "source/cleanup.h"
#include "source/linetest.h"

namespace velmo {

PassResult SourcePass(TextReader& in, Collector& c) {
  char buffer[kBufferSize];
  unsigned long line = 0;
  for (;;) {
    if (in.eof) return {PassEnd::kEndOfSource, line};
    ReadLine(in, buffer);
    if (in.failed) return {PassEnd::kReadFailed, line};
    // An unterminated last line is neither counted nor tested.
    if (in.eof) return {PassEnd::kEndOfSource, line};
    ++line;
    // A NUL inside the line ends its text.
    const std::size_t length = CleanUp(buffer);
    int index = 0;
    switch (TestLine(buffer, length, c.linecheck, index)) {
      case LineVerdict::kSkip: continue;
      case LineVerdict::kInvalidNumber: return {PassEnd::kInvalidNumber, line};
      case LineVerdict::kInvalidLength: return {PassEnd::kInvalidLength, line};
      case LineVerdict::kDuplicate: return {PassEnd::kDuplicate, line};
      case LineVerdict::kPuzzleLine: break;
    }
    switch (AddPuzzleLine(c, index, buffer + 1)) {
      case StoreResult::kCollecting:
      case StoreResult::kStored: break;
      case StoreResult::kTooMany: return {PassEnd::kTooMany, line};
      case StoreResult::kWriteFailed: return {PassEnd::kWriteFailed, line};
    }
  }
}

}  // namespace velmo
