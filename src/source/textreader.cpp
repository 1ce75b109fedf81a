#include "source/textreader.h"

namespace velmo {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Refills the block; false when no byte came.
bool Refill(TextReader& in) {
  in.pos = 0;
  in.len = std::fread(in.block, 1, kTextBlock, in.file);
  if (std::ferror(in.file)) {
    // Bytes that came with a failed read are not trusted to be the whole story.
    in.failed = true;
    in.drained = true;
    in.len = 0;
    return false;
  }
  if (in.len == 0) {
    in.drained = true;
    return false;
  }
  return true;
}

}  // namespace

void StartText(TextReader& in, std::FILE* file) {
  in.file = file;
  in.pos = 0;
  in.len = 0;
  in.eof = false;
  in.failed = false;
  in.drained = false;
}

std::size_t ReadLine(TextReader& in, char* buffer) {
  std::size_t n = 0;
  while (n < kLineMax) {
    if (in.pos == in.len) {
      if (in.drained || !Refill(in)) {
        if (!in.failed) in.eof = true;
        break;
      }
    }
    const unsigned char c = in.block[in.pos++];
    if (c == '\r') continue;
    if (c == kCtrlZ) {
      in.drained = true;
      in.pos = in.len;
      continue;
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n > 0 || !in.eof) buffer[n] = '\0';
  return n;
}

}  // namespace velmo
