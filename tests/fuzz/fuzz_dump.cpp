// Arbitrary bytes as a puzzle database, through VelmoDump's real checks and
// source writer. Whatever is accepted must come back through the real source
// pass as the very records it holds; and where no difference from VelmoDB's
// own file is named, the writer must give back the very bytes.
#include <cstdint>
#include <cstring>

#include "memory_streams.h"
#include "pdb/pdbreader.h"
#include "pdb/pdbwriter.h"
#include "source/puzzletext.h"

using namespace velmo;
using namespace velmofuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bytes input;
  std::FILE* file = Point(input, data, size);
  DatabaseView view;
  Fault fault;
  Differences differences;
  const bool valid = CheckDatabase(file, view, fault, differences);
  if (!valid) {
    Require(fault.what != nullptr, "a refusal says why");
    return 0;
  }
  Require(std::memchr(view.name, '\0', kNameSize) != nullptr, "the name is ended");
  static Sink source;
  static Sink records;
  std::FILE* text = Empty(source);
  std::FILE* stored = Empty(records);
  Require(SeekPuzzles(file, view), "a checked database can be positioned");
  for (std::uint32_t k = 1; k <= view.puzzles; ++k) {
    unsigned char record[kRecordSize];
    Require(ReadPuzzle(file, record), "a checked record can be read");
    char lines[kSourceMax];
    std::fwrite(lines, 1, WriteSource(record, lines), text);
    std::fwrite(record, 1, kRecordSize, stored);
  }
  Flush(source);
  Flush(records);

  static Sink work;
  const Pass pass = RunSourcePass(source.data, source.size, work);
  Require(pass.result.end == PassEnd::kEndOfSource, "the dump is a valid source");
  Require(pass.records == view.puzzles, "every puzzle comes back");
  Require(work.size == records.size && (work.size == 0 || std::memcmp(work.data, records.data, work.size) == 0),
          "the same records come back");
  if (differences.count == 0) {
    static Bytes in;
    static Sink rebuilt;
    Require(WriteDatabase(view.name, view.puzzles, Point(in, work.data, work.size), Empty(rebuilt)) ==
                WriteResult::kWritten,
            "the records make a database");
    Flush(rebuilt);
    Require(rebuilt.size == size && std::memcmp(rebuilt.data, data, size) == 0,
            "with no difference named, VelmoDB writes the same bytes");
  }
  return 0;
}
