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

// A stream whose bytes are appended to `to`, which outlives it; nullptr
// where none could be had (errno says why). Ended by FinishAppending alone.
std::FILE* AppendingTo(std::string& to);

// Closes `stream`, of AppendingTo(to): `to` then holds every byte written
// to it. False where one could not be kept (errno says why).
bool FinishAppending(std::FILE* stream, std::string& to);

}  // namespace velmo
