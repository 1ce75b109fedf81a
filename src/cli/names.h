// How every program writes a name (a file's, or a database's) where its
// bytes could end, cut or garble a line: one rule, with what each place
// must keep apart.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmo {

enum class NameUse : unsigned char {
  // A message or diagnostic: control bytes as \xHH, so that no name can
  // split one; every other byte as it is, so that an editor can open the
  // file the message names (a Windows path keeps its backslashes).
  kMessage,
  // A comment line of puzzle source, of a name in the source's own
  // character set: backslashes doubled too, so that the text reads back.
  kComment,
  // The same, of a name in the system's character set: every byte from
  // 0x80 as \xHH too, since the source is not in that set.
  kForeignComment,
};

// The longest form of one byte.
constexpr std::size_t kEscapedByteMax = 4;

// How many bytes `c` takes, written for `use`.
std::size_t EscapedWidth(unsigned char c, NameUse use);

// Writes `c` for `use` to `out`, which has room for kEscapedByteMax;
// returns how many bytes it wrote.
std::size_t EscapeByte(unsigned char c, NameUse use, char* out);

// Writes the name on `out`.
void PrintName(std::FILE* out, const char* name, NameUse use);

}  // namespace velmo
