// A source saved in UTF-16, which VelmoDB reads a byte a character: every
// other byte a NUL, which ends a line's text. Named once, for the file, in
// place of a diagnostic on each of its lines.
#pragma once

#include <cstddef>

#include "check/report.h"

namespace velmo {

enum class Utf16 : unsigned char { kNone, kLittleEndian, kBigEndian };

struct Encoding {
  Utf16 utf16;
  bool mark;  // it starts with its byte-order mark
};

// What the first `n` bytes of a file, as they are on disk, show.
Encoding SniffEncoding(const unsigned char* bytes, std::size_t n);

// The file's one diagnostic: an error on line `stop`, where VelmoDB stops,
// or a warning on line 1 where it reads to the end.
void SayUtf16(Voice& v, Encoding e, unsigned long stop);

}  // namespace velmo
