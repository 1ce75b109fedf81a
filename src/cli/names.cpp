#include "cli/names.h"

#include <cstring>

#include "charset/charset.h"
#include "cli/digits.h"
#include "os/console.h"

namespace velmo {

std::size_t EscapedWidth(unsigned char c, NameUse use) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && use == NameUse::kForeignComment)) return 4;
  return c == '\\' && use != NameUse::kMessage ? 2 : 1;
}

std::size_t EscapeByte(unsigned char c, NameUse use, char* out) {
  const std::size_t width = EscapedWidth(c, use);
  if (width == 4) {
    out[0] = '\\';
    out[1] = 'x';
    Hex(out + 4, c);
  } else {
    // At width 1 the next store overwrites this backslash; at width 2 it stays, ahead of the byte
    // itself.
    out[0] = '\\';
    out[width - 1] = static_cast<char>(c);
  }
  return width;
}

void PrintName(std::FILE* out, const char* name, NameUse use) {
  // A name in a comment is the source's; a file's, the system's. Every byte
  // an escape writes is ASCII, read alike in both.
  const Charset charset = use == NameUse::kComment ? Charset::kWindows1252 : Charset::kUtf8;
  char block[256];
  std::size_t n = 0;
  for (const char* p = name; *p; ++p) {
    if (n + kEscapedByteMax > sizeof block) {
      const std::size_t whole = charset == Charset::kUtf8 ? WholeUtf8(block, n) : n;
      PutText(out, block, whole, charset);
      std::memmove(block, block + whole, n - whole);
      n -= whole;
    }
    n += EscapeByte(static_cast<unsigned char>(*p), use, block + n);
  }
  PutText(out, block, n, charset);
}

}  // namespace velmo
