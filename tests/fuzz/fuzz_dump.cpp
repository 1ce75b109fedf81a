// Arbitrary bytes as a puzzle database, through VelmoDump's real checks and
// source writer. Whatever is accepted must come back through the real source
// pass as the very records it holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "pdb/pdbreader.h"
#include "source/puzzletext.h"
#include "source/sourcepass.h"

namespace {

using namespace velmo;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct Memory {
  char* data = nullptr;
  std::size_t size = 0;
  ~Memory() { std::free(data); }
};

// fmemopen refuses an empty buffer; an exhausted one-byte stream stands in.
std::FILE* OpenBytes(const void* data, std::size_t size) {
  static char none = 0;
  std::FILE* f = fmemopen(size ? const_cast<void*>(data) : &none, size ? size : 1, "rb");
  if (!size) std::fgetc(f);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = OpenBytes(data, size);
  DatabaseView view;
  Fault fault;
  const bool valid = CheckDatabase(file, view, fault);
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
  for (std::uint32_t k = 1; k <= view.puzzles; ++k) {
    unsigned char record[kRecordSize];
    Require(ReadPuzzle(file, view, k, record), "a checked record can be read");
    char lines[kSourceMax];
    std::fwrite(lines, 1, WriteSource(record, lines), text);
    std::fwrite(record, 1, kRecordSize, stored);
  }
  std::fclose(file);
  std::fclose(text);
  std::fclose(stored);

  std::FILE* in = OpenBytes(source.data, source.size);
  Memory work;
  std::FILE* outfile = open_memstream(&work.data, &work.size);
  auto reader = std::make_unique<TextReader>();
  StartText(*reader, in);
  Collector collector;
  StartCollecting(collector, outfile);
  const PassResult pass = SourcePass(*reader, collector);
  std::fclose(outfile);
  std::fclose(in);
  Require(pass.end == PassEnd::kEndOfSource, "the dump is a valid source");
  Require(collector.records == view.puzzles, "every puzzle comes back");
  Require(work.size == records.size && (work.size == 0 || std::memcmp(work.data, records.data, work.size) == 0),
          "the same records come back");
  return 0;
}
