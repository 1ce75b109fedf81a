#include "source/sourcepass.h"

#include "source/cleanup.h"
#include "source/linetest.h"

namespace velmo {

LineRead ReadSourceLine(TextReader& in, char* buffer, unsigned long& line, std::size_t& taken) {
  taken = 0;
  if (in.eof) return LineRead::kEnd;
  taken = ReadLine(in, buffer);
  if (in.failed) return LineRead::kFailed;
  // An unterminated last line is neither counted nor tested.
  if (in.eof) return LineRead::kEnd;
  ++line;
  return LineRead::kLine;
}

PassResult SourcePass(TextReader& in, Collector& c) {
  char buffer[kBufferSize];
  unsigned long line = 0;
  for (;;) {
    std::size_t taken;
    switch (ReadSourceLine(in, buffer, line, taken)) {
      case LineRead::kLine: break;
      case LineRead::kEnd: return {PassEnd::kEndOfSource, line};
      case LineRead::kFailed: return {PassEnd::kReadFailed, line};
    }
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
