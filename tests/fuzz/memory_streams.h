// In-memory streams for the fuzz targets, and the real source pass over them.
// Each stream is opened once and reused for every input: a fresh
// open_memstream zeroes a buffer of its own, and with the sanitizers'
// allocator that cost more than most inputs' own work.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "source/sourcepass.h"

namespace velmofuzz {

// For the checks of what a target's programs wrote: their branches tell the
// fuzzer nothing of the input's bytes, and traced they only add to each
// input's bookkeeping. (The replay of the shipped inputs is built by GCC,
// which has no such instrumentation.)
#if defined(__clang__)
#define OUTPUT_CHECK __attribute__((no_sanitize("coverage"), noinline))
#else
#define OUTPUT_CHECK
#endif

inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// What a stream wrote: `data` and `size` are whole once it is flushed.
struct Sink {
  std::FILE* file = nullptr;
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

inline ssize_t SinkWrite(void* cookie, const char* bytes, std::size_t n) {
  auto& s = *static_cast<Sink*>(cookie);
  if (s.size + n > s.capacity) {
    std::size_t capacity = s.capacity ? s.capacity : 1 << 16;
    while (capacity < s.size + n) capacity *= 2;
    s.data = static_cast<char*>(std::realloc(s.data, capacity));
    Require(s.data != nullptr, "memory for a stream");
    s.capacity = capacity;
  }
  std::memcpy(s.data + s.size, bytes, n);
  s.size += n;
  return static_cast<ssize_t>(n);
}

// The sink's stream, emptied.
inline std::FILE* Empty(Sink& s) {
  if (!s.file) {
    s.file = fopencookie(&s, "wb", cookie_io_functions_t{nullptr, SinkWrite, nullptr, nullptr});
    Require(s.file != nullptr, "a memory stream");
    static_cast<void>(std::setvbuf(s.file, nullptr, _IOFBF, 1 << 16));
  }
  std::fflush(s.file);
  std::clearerr(s.file);
  s.size = 0;
  return s.file;
}

inline void Flush(Sink& s) { std::fflush(s.file); }

// A stream reading bytes given for each input.
struct Bytes {
  std::FILE* file = nullptr;
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

inline ssize_t BytesRead(void* cookie, char* to, std::size_t n) {
  auto& b = *static_cast<Bytes*>(cookie);
  if (n > b.size - b.pos) n = b.size - b.pos;
  if (n > 0) std::memcpy(to, b.data + b.pos, n);
  b.pos += n;
  return static_cast<ssize_t>(n);
}

inline int BytesSeek(void* cookie, off64_t* offset, int whence) {
  auto& b = *static_cast<Bytes*>(cookie);
  const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(b.pos) : static_cast<off64_t>(b.size);
  const off64_t to = base + *offset;
  if (to < 0) return -1;
  b.pos = static_cast<std::size_t>(to) < b.size ? static_cast<std::size_t>(to) : b.size;
  *offset = to;
  return 0;
}

// The stream of `b`, reading `size` bytes at `data` from their start.
inline std::FILE* Point(Bytes& b, const void* data, std::size_t size) {
  if (!b.file) {
    b.file = fopencookie(&b, "rb", cookie_io_functions_t{BytesRead, nullptr, BytesSeek, nullptr});
    Require(b.file != nullptr, "a memory stream");
  }
  b.data = static_cast<const char*>(data);
  b.size = size;
  std::fseek(b.file, 0, SEEK_SET);  // drops what the last input left in the stream's buffer
  std::clearerr(b.file);
  b.pos = 0;
  return b.file;
}

struct Pass {
  velmo::PassResult result;
  unsigned records;
};

// The real source pass over `size` bytes; the work file goes to `work`.
inline Pass RunSourcePass(const void* data, std::size_t size, Sink& work) {
  static Bytes source;
  // One reader for every input, as the programs have one for every file:
  // allocating and zeroing its 64 KiB block for each input cost more than
  // most inputs' own work.
  static velmo::TextReader reader;
  velmo::StartText(reader, Point(source, data, size));
  velmo::Collector collector;
  velmo::StartCollecting(collector, Empty(work));
  const velmo::PassResult result = velmo::SourcePass(reader, collector);
  Flush(work);
  return {result, collector.records};
}

}  // namespace velmofuzz
