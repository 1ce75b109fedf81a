// Reads the puzzle source as text, the same way on every platform: every
// carriage return is dropped and the first Ctrl-Z ends the input. Blocks are
// read as they are; a carriage return is dropped where its line is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace velmo {

constexpr std::size_t kLineMax = 254;      // characters one read takes at most
constexpr std::size_t kBufferSize = 256;   // a line buffer: kLineMax, its NUL, and a spare
// The size of every block the programs read or write.
constexpr std::size_t kTextBlock = 1 << 16;

// What the translation drops, for a checker to report.
enum class Dropped {
  kLoneReturn,  // a carriage return not followed by a line feed
  kCtrlZ,       // the Ctrl-Z that ends the text, with more bytes after it in its block
  kLastCtrlZ,   // that Ctrl-Z as the last byte of its block: the file may hold more
};
// `at` counts the characters of translated text before the dropped byte.
using DropReport = void (*)(void* context, Dropped what, std::uint64_t at);

struct TextReader {
  std::FILE* file;
  std::size_t pos;
  std::size_t len;
  bool eof;      // a read needed a further character and the input had ended
  bool failed;   // the file could not be read, for a reason other than its end
  bool drained;  // nothing more will come from the file: its end or a Ctrl-Z was met
  bool nul;      // the block holds a NUL: its lines are copied, so that the NUL ends their text
  bool cr;       // the block holds a carriage return: each line is searched for one
  bool cut;      // a Ctrl-Z ended the block's text
  bool returnPending;     // the last block ended with a carriage return; reported or not by the next
  std::uint64_t before;   // characters of translated text before block[0]
  std::uint64_t rawBefore;  // bytes of the file before block[0], for a checker's fixes
  std::size_t dropped;    // the carriage returns before block[pos], dropped
  std::size_t nextReturn; // where the next carriage return is (len for none); out of date once below pos
  DropReport report;      // null unless a checker asks
  void* context;
  // The spare bytes let a search read two whole 16-byte lanes past the text.
  unsigned char block[kTextBlock + 32];
};

// Characters of translated text before the next line.
inline std::uint64_t TextOffset(const TextReader& in) { return in.before + in.pos - in.dropped; }

// Bytes of the file before the next line.
inline std::uint64_t RawOffset(const TextReader& in) { return in.rawBefore + in.pos; }

// `file` should be opened for binary reading; the translation happens here.
// `report`, when given, hears of every byte the translation drops.
void StartText(TextReader& in, std::FILE* file, DropReport report = nullptr, void* context = nullptr);

// Takes characters into `buffer` (kBufferSize bytes) until it has taken a line feed (kept),
// kLineMax characters, or needs one more after the input has ended (which
// sets `eof`). Appends a NUL unless no character was taken at the end of the
// input. Returns the number of characters taken.
std::size_t ReadLine(TextReader& in, char* buffer);

// Takes a line by the same rules and returns where its `taken` characters
// are: inside the block when the line lies whole in it, with no NUL, valid
// until the next take; else copied into `buffer`, as ReadLine leaves it.
const char* TakeLine(TextReader& in, char* buffer, std::size_t& taken);

}  // namespace velmo
