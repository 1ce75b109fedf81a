// Streams over bytes held in memory, for the passes that read or write a
// FILE*: --fix checks each round's bytes and reads VelmoDB's records
// through them. Where the C library has memory streams no file is made; a
// temporary file stands in elsewhere.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace velmo {

// A stream reading the `size` bytes at `data`, which outlive it, from their
// start, as bytes; nullptr where none could be had (errno says why).
// Closed with std::fclose.
std::FILE* ReadingBytes(const char* data, std::size_t size);

// A stream that keeps what is written to it, as bytes.
struct WrittenBytes {
  std::FILE* stream = nullptr;
  char* data = nullptr;  // the memory stream's own, where it has one
  std::size_t size = 0;
};

// False where none could be had (errno says why).
bool OpenWritten(WrittenBytes& w);

// Everything written so far, into `out`; false where a write failed or it
// could not be read back.
bool TakeWritten(WrittenBytes& w, std::string& out);

void CloseWritten(WrittenBytes& w);

}  // namespace velmo
