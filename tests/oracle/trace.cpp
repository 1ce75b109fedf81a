/*
 * Steps through a source with VelmoDB's own reader, line test and collector, noting each line's
 * fate, then runs the whole pass on the same bytes and requires equal record counts, stop line and
 * stored bytes. The reader and both streams are static, so calls share them and must not overlap.
 */
#include "trace.h"

#include "memory_streams.h"
#include "source/cleanup.h"
#include "source/linetest.h"

namespace oracle {

using namespace velmofuzz;

Trace RunVelmoDB(const std::string& bytes) {
  static velmo::TextReader reader;
  static Bytes source;
  static Sink work;
  velmo::StartText(reader, Point(source, bytes.data(), bytes.size()));
  velmo::Collector c;
  velmo::StartCollecting(c, Empty(work));
  Trace t;
  std::vector<std::size_t> collecting;
  char buffer[velmo::kBufferSize];
  unsigned long line = 0;
  for (;;) {
    velmo::SourceLine l;
    const velmo::LineRead read = velmo::ReadSourceLine(reader, buffer, line, l);
    if (read != velmo::LineRead::kLine) {
      if (read == velmo::LineRead::kEnd) t.tail.assign(l.text ? l.text : "", l.taken);
      break;
    }
    std::size_t length = l.length;
    if (length > 0 && l.text[length - 1] == '\n') --length;
    t.lines.push_back({std::string(l.text, length), l.lead, l.trimmed, -1});
    int index = 0;
    const velmo::LineVerdict v = velmo::TestLine(l.text + l.lead, l.trimmed, c.kinds.linecheck, index);
    if (v == velmo::LineVerdict::kSkip) continue;
    if (v != velmo::LineVerdict::kPuzzleLine) {
      t.error = line;
      break;
    }
    // Noted before the add, so the line that completes a puzzle is numbered with the lines before
    // it.
    collecting.push_back(t.lines.size() - 1);
    // The kind digit travels as index, so a trimmed line of 15 characters passes on 14 cells.
    const velmo::StoreResult stored = velmo::AddPuzzleLine(c, index, l.text + l.lead + 1, l.trimmed - 1, line);
    if (stored == velmo::StoreResult::kStored) {
      // The count already includes this record: at 1, the puzzle's lines get record 0.
      for (std::size_t n : collecting) t.lines[n].record = static_cast<int>(c.records) - 1;
      collecting.clear();
    } else if (stored != velmo::StoreResult::kCollecting) {
      t.error = line;
      break;
    }
  }
  // A line AddPuzzleLine refuses is still in this list and gets -2, while one TestLine refuses
  // keeps -1.
  for (std::size_t n : collecting) t.lines[n].record = -2;
  for (int k = 0; k < 5; ++k) t.lacking[k] = !collecting.empty() && !c.kinds.linecheck[k];
  t.records = c.records;
  velmo::FlushRecords(c);
  Flush(work);
  // Copied out now because the second pass is handed the same sink.
  t.stored.assign(work.data, work.size);
  // The trace is the pass, line for line: the same stop and the same records.
  const Pass pass = RunSourcePass(bytes.data(), bytes.size(), work);
  Require(pass.records == t.records && (pass.result.end == velmo::PassEnd::kEndOfSource ? 0 : pass.result.line) == t.error &&
              t.stored == std::string(work.data, work.size),
          "the traced pass is VelmoDB's");
  return t;
}

}  // namespace oracle
