#include "source/sourcepass.h"

#include <cstring>

#include "source/cleanup.h"
#include "source/linetest.h"

namespace velmo {

LineRead ReadSourceLine(TextReader& in, char* buffer, unsigned long& line, SourceLine& out) {
  out.taken = 0;
  if (in.eof) return LineRead::kEnd;
  out.text = TakeLine(in, buffer, out.taken);
  if (out.text != buffer) {
    // A view of the block: a whole line, with no NUL.
    out.length = out.taken;
  } else {
    if (in.failed) return LineRead::kFailed;
    // An unterminated last line is neither counted nor tested.
    if (in.eof) return LineRead::kEnd;
    // A copy may hold a NUL, which ends the text.
    out.length = std::strlen(buffer);
  }
  ++line;
  const Trimmed t = Trim(out.text, out.length);
  out.lead = t.lead;
  out.trimmed = t.length;
  return LineRead::kLine;
}

namespace {

PassResult End(Collector& c, PassEnd end, unsigned long line) {
  // The records stored so far reach the work file whatever ended the pass.
  if (!FlushRecords(c)) return {PassEnd::kWriteFailed, line};
  return {end, line};
}

}  // namespace

PassResult SourcePass(TextReader& in, Collector& c) {
  char buffer[kBufferSize];
  unsigned long line = 0;
  for (;;) {
    SourceLine l;
    switch (ReadSourceLine(in, buffer, line, l)) {
      case LineRead::kLine: break;
      case LineRead::kEnd: return End(c, PassEnd::kEndOfSource, line);
      case LineRead::kFailed: return End(c, PassEnd::kReadFailed, line);
    }
    const char* text = l.text + l.lead;
    int index = 0;
    switch (TestLine(text, l.trimmed, c.kinds.linecheck, index)) {
      case LineVerdict::kSkip: continue;
      case LineVerdict::kInvalidNumber: return End(c, PassEnd::kInvalidNumber, line);
      case LineVerdict::kInvalidLength: return End(c, PassEnd::kInvalidLength, line);
      case LineVerdict::kDuplicate: return End(c, PassEnd::kDuplicate, line);
      case LineVerdict::kPuzzleLine: break;
    }
    switch (AddPuzzleLine(c, index, text + 1, l.trimmed - 1, line)) {
      case StoreResult::kCollecting:
      case StoreResult::kStored: break;
      case StoreResult::kTooMany: return End(c, PassEnd::kTooMany, line);
      case StoreResult::kWriteFailed: return {PassEnd::kWriteFailed, line};
    }
  }
}

}  // namespace velmo
