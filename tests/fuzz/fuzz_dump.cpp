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
  std::FILE* file = OpenBytes(data, size);
  DatabaseView view;
  Fault fault;
  Differences differences;
  const bool valid = CheckDatabase(file, view, fault, differences);
  if (!valid) {
    Require(fault.what != nullptr, "a refusal says why");
    std::fclose(file);
    return 0;
  }
  Require(std::memchr(view.name, '\0', kNameSize) != nullptr, "the name is ended");
  Memory source;
  Memory records;
  std::FILE* text = open_memstream(&source.data, &source.size);
  std::FILE* stored = open_memstream(&records.data, &records.size);
  Require(SeekPuzzles(file, view), "a checked database can be positioned");
  for (std::uint32_t k = 1; k <= view.puzzles; ++k) {
    unsigned char record[kRecordSize];
    Require(ReadPuzzle(file, record), "a checked record can be read");
    char lines[kSourceMax];
    std::fwrite(lines, 1, WriteSource(record, lines), text);
    std::fwrite(record, 1, kRecordSize, stored);
  }
  std::fclose(file);
  std::fclose(text);
  std::fclose(stored);

  Memory work;
  const Pass pass = RunSourcePass(source.data, source.size, work);
  Require(pass.result.end == PassEnd::kEndOfSource, "the dump is a valid source");
  Require(pass.records == view.puzzles, "every puzzle comes back");
  Require(work.size == records.size && (work.size == 0 || std::memcmp(work.data, records.data, work.size) == 0),
          "the same records come back");
  if (differences.count == 0) {
    Memory rebuilt;
    std::FILE* in = OpenBytes(work.data, work.size);
    std::FILE* out = open_memstream(&rebuilt.data, &rebuilt.size);
    Require(WriteDatabase(view.name, view.puzzles, in, out) == WriteResult::kWritten, "the records make a database");
    std::fclose(in);
    std::fclose(out);
    Require(rebuilt.size == size && std::memcmp(rebuilt.data, data, size) == 0,
            "with no difference named, VelmoDB writes the same bytes");
  }
  return 0;
}
