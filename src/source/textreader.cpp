#include "source/textreader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmo {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Translates a fresh block in place: it ends at the first Ctrl-Z, and its
// carriage returns are squeezed out. Lines are then plain copies.
void Translate(TextReader& in) {
  unsigned char* const begin = in.block;
  const std::size_t raw = in.len;
  if (in.report && in.returnPending) {
    in.returnPending = false;
    if (begin[0] != '\n') in.report(in.context, Dropped::kLoneReturn, in.before);
  }
  bool ctrlZ = false;
  if (void* z = std::memchr(begin, kCtrlZ, in.len)) {
    in.len = static_cast<std::size_t>(static_cast<unsigned char*>(z) - begin);
    in.drained = true;
    ctrlZ = true;
  }
  const bool lastByte = ctrlZ && in.len + 1 == raw;
  unsigned char* const end = begin + in.len;
  auto* cr = static_cast<unsigned char*>(std::memchr(begin, '\r', in.len));
  if (cr) {
    unsigned char* to = cr;
    for (unsigned char* from = cr;;) {
      // `from` is at a carriage return; the byte after it is not yet moved.
      if (in.report) {
        if (from + 1 == begin + raw) {
          in.returnPending = true;
        } else if (from + 1 == end || from[1] != '\n') {
          in.report(in.context, Dropped::kLoneReturn, in.before + static_cast<std::size_t>(to - begin));
        }
      }
      ++from;
      auto* next = static_cast<unsigned char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
      unsigned char* const stop = next ? next : end;
      std::memmove(to, from, static_cast<std::size_t>(stop - from));
      to += stop - from;
      if (!next) break;
      from = next;
    }
    in.len = static_cast<std::size_t>(to - begin);
  }
  if (ctrlZ && in.report) {
    in.report(in.context, lastByte ? Dropped::kLastCtrlZ : Dropped::kCtrlZ, in.before + in.len);
  }
}

// Refills the block; false when no byte came.
bool Refill(TextReader& in) {
  in.before += in.len;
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
  Translate(in);
  return true;
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;

// The index of the first line feed among the 8 bytes of `v` in memory order,
// or 8. The zero-byte test is exact, so it holds for either byte order.
unsigned FirstLineFeed(std::uint64_t v) {
  const std::uint64_t t = v ^ kLineFeeds;
  const std::uint64_t zero = ~(((t & kLow7) + kLow7) | t | kLow7);
  if (zero == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) return static_cast<unsigned>(std::countr_zero(zero)) / 8;
  return static_cast<unsigned>(std::countl_zero(zero)) / 8;
}

}  // namespace

void StartText(TextReader& in, std::FILE* file, DropReport report, void* context) {
  in.file = file;
  in.returnPending = false;
  in.before = 0;
  in.report = report;
  in.context = context;
  in.pos = 0;
  in.len = 0;
  in.eof = false;
  in.failed = false;
  in.drained = false;
}

std::size_t ReadLine(TextReader& in, char* buffer) {
  // Most lines lie whole inside the block: look for the line feed eight bytes
  // at a time, copying as it goes. The window of kBufferSize bytes fits both
  // the block's rest and the buffer, so the overshoot stays inside them.
  static_assert((kLineMax + 7) / 8 * 8 <= kBufferSize, "the eight-byte steps stay inside the window");
  if (in.len - in.pos >= kBufferSize) {
    const unsigned char* from = in.block + in.pos;
    std::size_t take = kLineMax;
    for (std::size_t i = 0; i < kLineMax; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, from + i, sizeof v);
      std::memcpy(buffer + i, &v, sizeof v);
      const unsigned k = FirstLineFeed(v);
      if (k < 8) {
        if (i + k < kLineMax) take = i + k + 1;
        break;
      }
    }
    buffer[take] = '\0';
    in.pos += take;
    return take;
  }
  std::size_t n = 0;
  while (n < kLineMax) {
    // A block may translate to nothing (all carriage returns), so loop.
    while (in.pos == in.len) {
      if (in.drained || !Refill(in)) {
        if (!in.failed) in.eof = true;
        if (n > 0 || !in.eof) buffer[n] = '\0';
        return n;
      }
    }
    const unsigned char* from = in.block + in.pos;
    std::size_t take = in.len - in.pos;
    if (take > kLineMax - n) take = kLineMax - n;
    const void* lf = std::memchr(from, '\n', take);
    if (lf) take = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from) + 1;
    std::memcpy(buffer + n, from, take);
    n += take;
    in.pos += take;
    if (lf) break;
  }
  buffer[n] = '\0';
  return n;
}

}  // namespace velmo
