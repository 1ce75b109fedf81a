// In-memory streams for the fuzz targets, and the real source pass over them.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "source/sourcepass.h"

namespace velmofuzz {

inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// What an open_memstream wrote.
struct Memory {
  char* data = nullptr;
  std::size_t size = 0;
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory() { std::free(data); }
};

// fmemopen refuses an empty buffer; an exhausted one-byte stream stands in.
inline std::FILE* OpenBytes(const void* data, std::size_t size) {
  static char none = 0;
  std::FILE* f = fmemopen(size ? const_cast<void*>(data) : &none, size ? size : 1, "rb");
  if (!size) std::fgetc(f);
  return f;
}

struct Pass {
  velmo::PassResult result;
  unsigned records;
};

// The real source pass over `size` bytes; the work file goes to `work`.
inline Pass RunSourcePass(const void* data, std::size_t size, Memory& work) {
  std::FILE* source = OpenBytes(data, size);
  std::FILE* outfile = open_memstream(&work.data, &work.size);
  // One reader for every input, as the programs have one for every file:
  // allocating and zeroing its 64 KiB block for each input cost more than
  // most inputs' own work.
  static velmo::TextReader reader;
  velmo::StartText(reader, source);
  velmo::Collector collector;
  velmo::StartCollecting(collector, outfile);
  const velmo::PassResult result = velmo::SourcePass(reader, collector);
  std::fclose(outfile);
  std::fclose(source);
  return {result, collector.records};
}

}  // namespace velmofuzz
