// A source VelmoDB cannot read as lines: saved in UTF-16, which it reads a
// byte a character, every other byte a NUL, which ends a line's text; or
// with carriage returns alone for line ends (an old Mac's), which it drops,
// so that the text is one line. Named once, for the file, in place of a
// diagnostic on each of its lines.
#pragma once

#include <cstddef>

#include "check/report.h"

namespace velmo {

enum class Utf16 : unsigned char { kNone, kLittleEndian, kBigEndian };

struct Encoding {
  Utf16 utf16;
  bool mark;  // it starts with its byte-order mark
  bool returnsOnly;  // no line feed, and carriage returns where lines end
};

// Whether the file is one that VelmoDB cannot read as lines.
inline bool Unreadable(Encoding e) { return e.utf16 != Utf16::kNone || e.returnsOnly; }

// What the first `n` bytes of a file, as they are on disk, show.
Encoding SniffEncoding(const unsigned char* bytes, std::size_t n);

// The file's one diagnostic: an error on line `stop`, where VelmoDB stops,
// or a warning on line 1 where it reads to the end.
void SayEncoding(Voice& v, Encoding e, unsigned long stop);

}  // namespace velmo
