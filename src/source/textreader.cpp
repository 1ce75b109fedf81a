#include "source/textreader.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "source/shortmove.h"

namespace velmo {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Moves the bytes from `from` up to the next carriage return or `end` down
// to `to`, which it advances; returns where it stopped. With CR LF line ends
// the stretches are a line long, too short for calls to pay: two lanes are
// searched here, and only a longer stretch goes to memchr and memmove.
unsigned char* MoveToReturn(unsigned char*& to, unsigned char* from, unsigned char* end) {
#if defined(__SSE2__)
  // Lanes are loaded before anything is stored, only the bytes before the
  // return are stored, and the block's spare bytes take what a lane reads
  // past `end`.
  const std::size_t left = static_cast<std::size_t>(end - from);
  if (left > 0) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    std::uint32_t mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, cr))) |
                         static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, cr))) << 16;
    if (left < 32) mask &= (1u << left) - 1;
    if (mask != 0) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
      if (k >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
        MoveShort(to + 16, from + 16, k - 16);
      } else {
        MoveShort(to, from, k);
      }
      to += k;
      return from + k;
    }
    if (left <= 32) {
      std::memmove(to, from, left);
      to += left;
      return end;
    }
  }
#endif
  auto* next = static_cast<unsigned char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
  unsigned char* const stop = next ? next : end;
  std::memmove(to, from, static_cast<std::size_t>(stop - from));
  to += stop - from;
  return stop;
}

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
  in.nul = std::memchr(begin, '\0', in.len) != nullptr;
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
      from = MoveToReturn(to, from + 1, end);
      if (from == end) break;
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

}  // namespace

void StartText(TextReader& in, std::FILE* file, DropReport report, void* context) {
  in.file = file;
  in.nul = false;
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

namespace {

// The slow way, for a line that crosses the block's end or lies in a block
// with a NUL: characters are copied into `buffer` as they come.
std::size_t CopyLine(TextReader& in, char* buffer) {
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

}  // namespace

// The first line feed among the `window` characters at `from`, or null. Most
// lines are short, and for them a call to memchr costs more than the search;
// `from` has 32 readable bytes, however short the window.
const char* FindLineFeed(const char* from, std::size_t window) {
#if defined(__SSE2__)
  // Two lanes here, a longer line (a comment, mostly) by memchr.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  const std::uint32_t mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf))) |
                             static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf))) << 16;
  if (mask != 0) {
    const std::size_t at = static_cast<std::size_t>(__builtin_ctz(mask));
    return at < window ? from + at : nullptr;
  }
  if (window <= 32) return nullptr;
  return static_cast<const char*>(std::memchr(from + 32, '\n', window - 32));
#else
  return static_cast<const char*>(std::memchr(from, '\n', window));
#endif
}

const char* TakeLine(TextReader& in, char* buffer, std::size_t& taken) {
  if (in.pos == in.len && !in.drained) Refill(in);
  const std::size_t left = in.len - in.pos;
  if (!in.nul && left > 0) {
    const char* from = reinterpret_cast<const char*>(in.block + in.pos);
    const std::size_t window = left < kLineMax ? left : kLineMax;
    const char* lf = FindLineFeed(from, window);
    if (lf || left >= kLineMax) {
      taken = lf ? static_cast<std::size_t>(lf - from) + 1 : kLineMax;
      in.pos += taken;
      return from;
    }
  }
  taken = CopyLine(in, buffer);
  return buffer;
}

std::size_t ReadLine(TextReader& in, char* buffer) {
  std::size_t taken;
  const char* line = TakeLine(in, buffer, taken);
  if (line != buffer) {
    std::memcpy(buffer, line, taken);
    buffer[taken] = '\0';
  }
  return taken;
}

}  // namespace velmo
