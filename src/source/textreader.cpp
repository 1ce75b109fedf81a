#include "source/textreader.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace velmo {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Prepares a fresh block: its text ends at the first Ctrl-Z, and whether it
// holds a NUL or a carriage return decides how its lines are taken.
void Translate(TextReader& in) {
  unsigned char* const begin = in.block;
  const std::size_t raw = in.len;
  if (in.report && in.returnPending) {
    in.returnPending = false;
    if (begin[0] != '\n') in.report(in.context, Dropped::kLoneReturn, in.before);
  }
  in.cut = false;
  if (void* z = std::memchr(begin, kCtrlZ, in.len)) {
    in.len = static_cast<std::size_t>(static_cast<unsigned char*>(z) - begin);
    in.drained = true;
    in.cut = true;
  }
  in.nul = std::memchr(begin, '\0', in.len) != nullptr;
  const void* cr = std::memchr(begin, '\r', in.len);
  in.cr = cr != nullptr;
  in.nextReturn = cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - begin) : in.len;
  if (in.cut && in.report) {
    // The Ctrl-Z's place in translated text leaves out the returns before it.
    std::size_t returns = 0;
    for (const unsigned char* r = begin; (r = static_cast<const unsigned char*>(std::memchr(r, '\r', static_cast<std::size_t>(begin + in.len - r)))); ++r) {
      ++returns;
    }
    in.report(in.context, in.len + 1 == raw ? Dropped::kLastCtrlZ : Dropped::kCtrlZ, in.before + in.len - returns);
  }
}

// What a checker hears of the return at block[at]: one that no line feed follows.
[[gnu::noinline, gnu::cold]] void ReportReturn(TextReader& in, std::size_t at) {
  if (at + 1 < in.len) {
    if (in.block[at + 1] != '\n') in.report(in.context, Dropped::kLoneReturn, in.before + at - in.dropped);
  } else if (in.cut) {
    in.report(in.context, Dropped::kLoneReturn, in.before + at - in.dropped);  // a Ctrl-Z follows
  } else {
    in.returnPending = true;  // the next block tells
  }
}

// Drops the carriage return at block[at], the first not yet dropped.
inline void DropReturn(TextReader& in, std::size_t at) {
  if (in.report) ReportReturn(in, at);
  ++in.dropped;
}

// Refills the block; false when no byte came.
bool Refill(TextReader& in) {
  in.before += in.len - in.dropped;
  in.rawBefore += in.len;
  in.dropped = 0;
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
  in.cr = false;
  in.cut = false;
  in.returnPending = false;
  in.before = 0;
  in.rawBefore = 0;
  in.dropped = 0;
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
    if (const void* cr = in.cr ? std::memchr(from, '\r', take) : nullptr) {
      // The text up to the return, then the return dropped; the rest of
      // the line comes by the next round.
      take = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - from);
      std::memcpy(buffer + n, from, take);
      n += take;
      in.pos += take;
      DropReturn(in, in.pos);
      ++in.pos;
      continue;
    }
    std::memcpy(buffer + n, from, take);
    n += take;
    in.pos += take;
    if (lf) break;
  }
  buffer[n] = '\0';
  return n;
}

#if defined(__SSE2__)
// Where `byte` stands among the 32 bytes at `from`, one bit each.
inline std::uint32_t Matches(const char* from, char byte) {
  const __m128i v = _mm_set1_epi8(byte);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v))) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v))) << 16;
}
#endif

// The first line feed among the `window` characters at `from`, searched
// from `start`, which is below `window`; null for none. A line is at most
// 255 bytes, so a call to memchr, with its set-up for long runs, costs more
// than the lanes; 32 bytes past the window are readable.
const char* LineFeedFrom(const char* from, std::size_t start, std::size_t window) {
#if defined(__SSE2__)
  for (std::size_t at = start; at < window; at += 32) {
    if (const std::uint32_t mask = Matches(from + at, '\n')) {
      at += static_cast<std::size_t>(__builtin_ctz(mask));
      return at < window ? from + at : nullptr;
    }
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(from + start, '\n', window - start));
#endif
}

// Where, within a short line, the first line feed and the first return
// are: both from the same two lanes, so a short line needs no search of its
// own. False where the line is longer than the lanes; `lf` is then 32 when
// the lanes hold no line feed, which the search goes on from.
bool ShortLineEnds(const char* from, std::size_t window, std::size_t& lf, std::size_t& cr) {
#if defined(__SSE2__)
  // Most puzzle lines end within the first lane, which then needs no second.
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  if (const auto lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8('\n'))))) {
    lf = static_cast<std::size_t>(__builtin_ctz(lfs));
    if (lf >= window) return false;
    const std::uint32_t crs =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8('\r')))) & ((1u << lf) - 1);
    cr = crs != 0 ? static_cast<std::size_t>(__builtin_ctz(crs)) : lf + 1;
    return true;
  }
  const std::uint32_t lfs = Matches(from, '\n');
  lf = lfs == 0 ? 32 : static_cast<std::size_t>(__builtin_ctz(lfs));
  if (lfs == 0 || lf >= window) return false;
  const std::uint32_t crs = Matches(from, '\r') & ((1u << lf) - 1);
  cr = crs != 0 ? static_cast<std::size_t>(__builtin_ctz(crs)) : lf + 1;
  return true;
#else
  (void)from, (void)window, (void)cr;
  lf = 0;
  return false;
#endif
}

// A line in a block with carriage returns, as a view where it can be one:
// no return in it, or one just before its line feed (CR LF), which the line
// feed takes the place of. Null where the line must be copied.
const char* TakeReturnLine(TextReader& in, std::size_t left, std::size_t& taken) {
  char* from = reinterpret_cast<char*>(in.block + in.pos);
  // One byte more than a line's text: the return of a CR LF.
  const std::size_t window = left < kLineMax + 1 ? left : kLineMax + 1;
  std::size_t k;   // the line feed, from `from`
  std::size_t cr;  // the first return, from `from`; past k for none in the line
  if (!ShortLineEnds(from, window, k, cr)) {
    // A long line: each return is searched for once, from the one before it.
    if (in.nextReturn < in.pos) {
      const void* r = std::memchr(in.block + in.pos, '\r', in.len - in.pos);
      in.nextReturn = r ? static_cast<std::size_t>(static_cast<const unsigned char*>(r) - in.block) : in.len;
    }
    cr = in.nextReturn - in.pos;
    // A line feed the lanes found lies past the window; else the search goes on after them.
    const char* lf = k < window ? LineFeedFrom(from, k, window) : nullptr;
    if (!lf) {
      if (left < kLineMax || cr < kLineMax) return nullptr;
      taken = kLineMax;
      in.pos += taken;
      return from;
    }
    k = static_cast<std::size_t>(lf - from);
  }
  if (cr > k) {
    if (k >= kLineMax) return nullptr;
    taken = k + 1;
    in.pos += taken;
    return from;
  }
  if (cr != k - 1 || k > kLineMax) return nullptr;
  from[k - 1] = '\n';
  taken = k;
  ++in.dropped;  // a line feed follows: nothing to report
  in.pos += k + 1;
  return from;
}

}  // namespace

const char* TakeLine(TextReader& in, char* buffer, std::size_t& taken) {
  std::size_t left = in.len - in.pos;
  if (left == 0 && !in.drained) {
    Refill(in);
    left = in.len - in.pos;
  }
  if (left > 0 && !in.nul) {
    if (in.cr) {
      if (const char* line = TakeReturnLine(in, left, taken)) return line;
    } else {
      const char* from = reinterpret_cast<const char*>(in.block + in.pos);
      const std::size_t window = left < kLineMax ? left : kLineMax;
      const char* lf = LineFeedFrom(from, 0, window);
      if (lf || left >= kLineMax) {
        taken = lf ? static_cast<std::size_t>(lf - from) + 1 : kLineMax;
        in.pos += taken;
        return from;
      }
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
